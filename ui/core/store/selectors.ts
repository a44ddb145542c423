import type { ChannelRecord, MessageRecord, ServerRecord, StatusEntry } from './records';
import type { AppState } from './state';
import { ownEntry } from './stateChanges';

const NO_CHANNELS: ChannelRecord[] = [];

export function selectActiveServer(state: AppState): ServerRecord | null {
  return state.servers.find((server) => server.id === state.activeServerId) ?? null;
}

/** The active server's channels; the same empty list while no server is active. */
export function selectActiveChannels(state: AppState): ChannelRecord[] {
  return selectActiveServer(state)?.channels ?? NO_CHANNELS;
}

/** The signed-in user's presence as the others see it; the same entry while it stays the same. */
let ownPresence: StatusEntry = { status: 'online', activity: '', customStatus: '' };

/**
 * A user's live presence: for the signed-in user their own, as chosen and as the others see
 * it (no game while shown offline), which the gateway never sends them; for anyone else the
 * last one the gateway brought, or none yet.
 */
export function selectLivePresence(state: AppState, userId: string): StatusEntry | undefined {
  if (state.currentUser?.id !== userId) return ownEntry(state.userStatuses, userId);
  const { myStatus: status, myCustomStatus: customStatus } = state;
  const activity = status === 'offline' ? '' : state.myActivity;
  if (
    ownPresence.status !== status ||
    ownPresence.activity !== activity ||
    ownPresence.customStatus !== customStatus
  ) {
    ownPresence = { status, activity, customStatus };
  }
  return ownPresence;
}

/** Someone else's message newer than the reader's read mark of its room. */
export function isUnread(message: MessageRecord, lastRead: AppState['lastRead']): boolean {
  return isUnreadAfter(message, lastRead[message.channelId] ?? 0);
}

function isUnreadAfter(message: MessageRecord, readAt: number): boolean {
  return !message.isSelf && message.timestamp > readAt;
}

/** Unread counts by room list, kept with the read mark they were counted against. */
const roomCounts = new WeakMap<MessageRecord[], { readAt: number; count: number }>();

/**
 * Unread messages in one room's list against the room's read mark. The count is kept until
 * the list or the mark changes, so every badge of the interface shares one count per store
 * change, and a change in one room recounts that room only.
 */
function unreadIn(list: MessageRecord[], readAt: number): number {
  const known = roomCounts.get(list);
  if (known?.readAt === readAt) return known.count;
  let count = 0;
  for (const message of list) {
    if (isUnreadAfter(message, readAt)) count += 1;
  }
  roomCounts.set(list, { readAt, count });
  return count;
}

function roomUnread(
  { messagesByRoom, lastRead }: Pick<AppState, 'messagesByRoom' | 'lastRead'>,
  roomId: string,
): number {
  const list = ownEntry(messagesByRoom, roomId);
  return list ? unreadIn(list, ownEntry(lastRead, roomId) ?? 0) : 0;
}

const NO_UNREAD: ReadonlyMap<string, number> = new Map();
let unreadMemo: {
  messagesByRoom: AppState['messagesByRoom'];
  lastRead: AppState['lastRead'];
  counts: ReadonlyMap<string, number>;
} = { messagesByRoom: {}, lastRead: {}, counts: NO_UNREAD };

/**
 * How many unread messages each room holds; rooms without any are left out. The map is kept
 * until the messages or the read marks change.
 */
export function selectUnreadByRoom(
  state: Pick<AppState, 'messagesByRoom' | 'lastRead'>,
): ReadonlyMap<string, number> {
  if (
    unreadMemo.messagesByRoom === state.messagesByRoom &&
    unreadMemo.lastRead === state.lastRead
  ) {
    return unreadMemo.counts;
  }
  const counts = new Map<string, number>();
  for (const roomId of Object.keys(state.messagesByRoom)) {
    const count = roomUnread(state, roomId);
    if (count > 0) counts.set(roomId, count);
  }
  unreadMemo = { messagesByRoom: state.messagesByRoom, lastRead: state.lastRead, counts };
  return counts;
}

/** Unread messages of a room, as its list entry shows them; none for the open room. */
export function selectRoomUnreadCount(
  state: Pick<AppState, 'messagesByRoom' | 'lastRead' | 'activeRoom'>,
  roomId: string,
): number {
  return state.activeRoom === roomId ? 0 : roomUnread(state, roomId);
}
