import type { MessageRecord, PinnedRecord, ReactionEntry, ServerRecord } from '../records';

/** Inline images ("data:" addresses) and absent values become empty; other texts stay. */
export function withoutDataAddress(value: string | undefined | null): string {
  return value == null || value.startsWith('data:') ? '' : value;
}

/** The list with every element mapped; the same list when no element changed. */
export function mapIfChanged<T>(list: T[], map: (item: T) => T): T[] {
  let mapped: T[] | undefined;
  list.forEach((item, i) => {
    const next = map(item);
    if (next !== item) (mapped ??= list.slice())[i] = next;
  });
  return mapped ?? list;
}

/** A server as stored: no inline icon, no banner. */
export function storedServer(server: ServerRecord): ServerRecord {
  const icon = withoutDataAddress(server.icon);
  return icon === server.icon && server.banner === '' ? server : { ...server, icon, banner: '' };
}

/** A message as stored: no inline avatar, frame or reactor avatar. */
export function storedMessage(message: MessageRecord): MessageRecord {
  const avatar = withoutDataAddress(message.avatar);
  const avatarFrame = withoutDataAddress(message.avatarFrame);
  const reactions = message.reactions && storedReactions(message.reactions);
  return avatar === message.avatar &&
    avatarFrame === message.avatarFrame &&
    reactions === message.reactions
    ? message
    : { ...message, avatar, avatarFrame, ...(reactions && { reactions }) };
}

function storedReactions(reactions: Record<string, ReactionEntry>): Record<string, ReactionEntry> {
  let stored: Record<string, ReactionEntry> | undefined;
  for (const [emoji, entry] of Object.entries(reactions)) {
    const users = mapIfChanged(entry.users, (user) => {
      const avatar = withoutDataAddress(user.avatar);
      return avatar === user.avatar ? user : { ...user, avatar };
    });
    if (users !== entry.users) (stored ??= { ...reactions })[emoji] = { ...entry, users };
  }
  return stored ?? reactions;
}

/** A pinned message as stored: no inline avatar or frame. */
export function storedPinned(pinned: PinnedRecord): PinnedRecord {
  const avatar = withoutDataAddress(pinned.avatar);
  const avatarFrame = withoutDataAddress(pinned.avatarFrame);
  return avatar === pinned.avatar && avatarFrame === pinned.avatarFrame
    ? pinned
    : { ...pinned, avatar, avatarFrame };
}

/**
 * Lists by room with every element mapped; the same map when no element changed. Each list's
 * result is remembered while the list lives, so a change in one room maps that room only.
 */
function mapRoomsIfChanged<T>(
  byRoom: Record<string, T[]>,
  map: (item: T) => T,
  mappedLists: WeakMap<T[], T[]>,
): Record<string, T[]> {
  let stored: Record<string, T[]> | undefined;
  for (const [roomId, list] of Object.entries(byRoom)) {
    let next = mappedLists.get(list);
    if (next === undefined) {
      next = mapIfChanged(list, map);
      mappedLists.set(list, next);
    }
    if (next !== list) (stored ??= { ...byRoom })[roomId] = next;
  }
  return stored ?? byRoom;
}

const storedPinnedLists = new WeakMap<PinnedRecord[], PinnedRecord[]>();
const storedMessageLists = new WeakMap<MessageRecord[], MessageRecord[]>();

/** Pinned lists by room, each passed through the filter; the same map when nothing changed. */
export function storedPinnedByRoom(
  byRoom: Record<string, PinnedRecord[]>,
): Record<string, PinnedRecord[]> {
  return mapRoomsIfChanged(byRoom, storedPinned, storedPinnedLists);
}

/** Message lists by room, each passed through the filter; the same map when nothing changed. */
export function storedMessagesByRoom(
  byRoom: Record<string, MessageRecord[]>,
): Record<string, MessageRecord[]> {
  return mapRoomsIfChanged(byRoom, storedMessage, storedMessageLists);
}
