// One mapper per wire record, used alike for REST replies and gateway frames. Each takes the
// record as it arrived (unchecked JSON) and reads every field with its type checked. The rules
// every mapper keeps: a record without a non-empty text id is dropped (the mapper gives null);
// a message or pin without a timestamp takes the time it arrived.

import { generatedAvatarUrl } from '../../generatedAvatar';
import { isJsonObject, type JsonObject } from '../../json';
import type {
  ChannelRecord,
  CurrentUser,
  FriendProfile,
  MemberRecord,
  MessageRecord,
  PinnedRecord,
  PresenceStatus,
  ReactionEntry,
  RoleRecord,
  RoomUser,
  ServerRank,
  ServerRecord,
} from '../../store/records';
import { hasWireId, mapWireList, numberField, textField, type IdentifiedWire } from './wireFields';

const RANKS: readonly string[] = ['owner', 'moderator', 'member'] satisfies ServerRank[];
const STATUSES: readonly string[] = ['online', 'dnd', 'offline'] satisfies PresenceStatus[];

/** A rank from the wire; anything that is not a known rank counts as absent. */
export function parseRank(value: unknown): ServerRank | undefined {
  return typeof value === 'string' && RANKS.includes(value) ? (value as ServerRank) : undefined;
}

/** A presence status from the wire; anything else is shown like "online", so it becomes that. */
export function parseStatus(value: unknown): PresenceStatus {
  return typeof value === 'string' && STATUSES.includes(value)
    ? (value as PresenceStatus)
    : 'online';
}

export function mapChannel(wire: unknown): ChannelRecord | null {
  if (!hasWireId(wire)) return null;
  const channel: ChannelRecord = {
    id: wire.id,
    name: textField(wire, 'name'),
    type: wire.type === 'voice' ? 'voice' : 'text',
    slowmode: numberField(wire, 'slowmode') ?? 0,
  };
  const writeRole = parseRank(wire.write_role);
  const speakRole = parseRank(wire.speak_role);
  if (writeRole) channel.writeRole = writeRole;
  if (speakRole) channel.speakRole = speakRole;
  return channel;
}

export function mapServer(wire: unknown): ServerRecord | null {
  if (!hasWireId(wire)) return null;
  const server: ServerRecord = {
    id: wire.id,
    name: textField(wire, 'name'),
    banner: textField(wire, 'banner'),
    ownerId: textField(wire, 'ownerId'),
    myRole: parseRank(wire.myRole) ?? 'member',
    channels: mapWireList(wire.channels, mapChannel),
  };
  if (typeof wire.icon === 'string') server.icon = wire.icon;
  return server;
}

/**
 * The signed-in user from the service's `user` object. A missing nickname falls back to the
 * given name, a missing avatar to the generated avatar of the resulting name.
 */
export function mapCurrentUser(wire: unknown, fallbackName: string): CurrentUser | null {
  if (!hasWireId(wire)) return null;
  const name = textField(wire, 'nickname', fallbackName);
  return {
    id: wire.id,
    name,
    avatar: textField(wire, 'avatar', generatedAvatarUrl(name)),
    avatarFrame: textField(wire, 'avatarFrame'),
    banner: textField(wire, 'banner'),
  };
}

/** Another user as the friend lists name them. */
export function mapFriendProfile(wire: unknown): FriendProfile | null {
  if (!hasWireId(wire)) return null;
  return {
    id: wire.id,
    name: textField(wire, 'nickname'),
    avatar: textField(wire, 'avatar'),
    avatarFrame: textField(wire, 'avatarFrame'),
  };
}

export function mapRole(wire: unknown): RoleRecord | null {
  if (!hasWireId(wire)) return null;
  return { id: wire.id, name: textField(wire, 'name'), color: textField(wire, 'color') };
}

export function mapMember(wire: unknown): MemberRecord | null {
  if (!hasWireId(wire)) return null;
  const member: MemberRecord = {
    id: wire.id,
    name: textField(wire, 'nickname'),
    serverNick: textField(wire, 'serverNick'),
    nickColor: textField(wire, 'nickColor'),
    roleColor: textField(wire, 'roleColor'),
    roles: mapWireList(wire.roles, mapRole),
    avatarFrame: textField(wire, 'avatarFrame'),
    status: parseStatus(wire.status),
    activity: textField(wire, 'activity'),
    customStatus: textField(wire, 'customStatus'),
    timeoutUntil: numberField(wire, 'timeoutUntil') ?? 0,
  };
  const role = parseRank(wire.role);
  if (typeof wire.avatar === 'string') member.avatar = wire.avatar;
  if (role) member.role = role;
  if (typeof wire.online === 'boolean') member.online = wire.online;
  return member;
}

/** Reactors listed per reaction; the count goes on beyond them. */
export const MAX_LISTED_REACTORS = 25;

function mapReaction(emoji: string, wire: JsonObject): ReactionEntry {
  const users = Array.isArray(wire.users) ? wire.users.filter(isJsonObject) : [];
  return {
    emoji,
    count: typeof wire.count === 'number' ? wire.count : users.length,
    me: wire.me === true,
    users: users.slice(0, MAX_LISTED_REACTORS).map((user) => ({
      id: String(user.id ?? ''),
      name: typeof user.name === 'string' ? user.name : '',
      avatar: typeof user.avatar === 'string' ? user.avatar : '',
    })),
  };
}

/** What a message and a pin of it both record. */
function postedText(wire: IdentifiedWire, roomId: string, arrivedAt: number) {
  return {
    id: wire.id,
    userId: textField(wire, 'user_id'),
    name: textField(wire, 'name'),
    avatar: textField(wire, 'avatar'),
    avatarFrame: textField(wire, 'avatar_frame'),
    text: textField(wire, 'text'),
    timestamp: numberField(wire, 'timestamp') ?? arrivedAt,
    channelId: roomId,
  };
}

/**
 * A message of a room, from its history or live. Its reactions are kept as sent, so a
 * message the service lists without reactions has an empty reaction map here: a merge over
 * a stored copy then clears reactions that were taken back meanwhile.
 */
export function mapMessage(
  wire: unknown,
  roomId: string,
  currentUserId: string | undefined,
  arrivedAt: number,
): MessageRecord | null {
  if (!hasWireId(wire)) return null;
  const posted = postedText(wire, roomId, arrivedAt);
  const record: MessageRecord = {
    ...posted,
    isSelf: posted.userId !== '' && posted.userId === currentUserId,
    replyTo: textField(wire, 'reply_to'),
  };
  if (isJsonObject(wire.reactions)) {
    record.reactions = Object.fromEntries(
      Object.entries(wire.reactions)
        .filter((entry): entry is [string, JsonObject] => isJsonObject(entry[1]))
        .map(([emoji, reaction]) => [emoji, mapReaction(emoji, reaction)]),
    );
  }
  return record;
}

/** A pin of a channel; without a pin time it counts as pinned when it arrived. */
export function mapPinnedMessage(
  wire: unknown,
  channelId: string,
  arrivedAt: number,
): PinnedRecord | null {
  if (!hasWireId(wire)) return null;
  return {
    ...postedText(wire, channelId, arrivedAt),
    pinnedAt: numberField(wire, 'pinned_at') ?? arrivedAt,
  };
}

/**
 * A voice room participant from a room-socket entry (`RoomUsers` lists `id`, `UserJoined`
 * carries `user_id`); none without an id.
 */
export function mapRoomUser(entry: JsonObject, idKey: 'id' | 'user_id'): RoomUser | null {
  const id = textField(entry, idKey);
  if (!id) return null;
  return {
    id,
    name: textField(entry, 'name', id),
    avatar: textField(entry, 'avatar'),
    avatarFrame: textField(entry, 'avatar_frame'),
  };
}
