import { textField } from '../gateway/frameFields';
import { isJsonObject, type JsonObject } from '../json';
import type {
  WireChannel,
  WireFriend,
  WireMember,
  WireMessage,
  WireReaction,
  WireRole,
  WireServer,
} from '../service/api/wire';
import type {
  ChannelRecord,
  FriendProfile,
  MemberRecord,
  MessageRecord,
  PresenceStatus,
  ReactionEntry,
  RoleRecord,
  RoomUser,
  ServerRank,
  ServerRecord,
} from './records';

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

export function mapChannel(wire: WireChannel): ChannelRecord {
  const channel: ChannelRecord = {
    id: wire.id,
    name: wire.name ?? '',
    type: wire.type === 'voice' ? 'voice' : 'text',
    slowmode: typeof wire.slowmode === 'number' ? wire.slowmode : 0,
  };
  const writeRole = parseRank(wire.write_role);
  const speakRole = parseRank(wire.speak_role);
  if (writeRole) channel.writeRole = writeRole;
  if (speakRole) channel.speakRole = speakRole;
  return channel;
}

export function mapServer(wire: WireServer): ServerRecord {
  const server: ServerRecord = {
    id: wire.id,
    name: wire.name ?? '',
    banner: wire.banner ?? '',
    ownerId: wire.ownerId ?? '',
    myRole: parseRank(wire.myRole) ?? 'member',
    channels: Array.isArray(wire.channels) ? wire.channels.map(mapChannel) : [],
  };
  if (typeof wire.icon === 'string') server.icon = wire.icon;
  return server;
}

export function mapFriendProfile(wire: WireFriend): FriendProfile {
  return {
    id: wire.id,
    name: wire.nickname ?? '',
    avatar: wire.avatar ?? '',
    avatarFrame: wire.avatarFrame ?? '',
  };
}

export function mapRole(wire: WireRole): RoleRecord {
  return { id: wire.id, name: wire.name ?? '', color: wire.color ?? '' };
}

export function mapMember(wire: WireMember): MemberRecord {
  const member: MemberRecord = {
    id: wire.id,
    name: wire.nickname ?? '',
    serverNick: wire.serverNick ?? '',
    nickColor: wire.nickColor ?? '',
    roleColor: wire.roleColor ?? '',
    roles: Array.isArray(wire.roles) ? wire.roles.map(mapRole) : [],
    avatarFrame: wire.avatarFrame ?? '',
    status: parseStatus(wire.status),
    activity: wire.activity ?? '',
    customStatus: wire.customStatus ?? '',
    timeoutUntil: typeof wire.timeoutUntil === 'number' ? wire.timeoutUntil : 0,
  };
  const role = parseRank(wire.role);
  if (typeof wire.avatar === 'string') member.avatar = wire.avatar;
  if (role) member.role = role;
  if (typeof wire.online === 'boolean') member.online = wire.online;
  return member;
}

/** Reactors listed per reaction; the count goes on beyond them. */
export const MAX_LISTED_REACTORS = 25;

function mapReaction(emoji: string, wire: WireReaction): ReactionEntry {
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

/** A message id and body as every message from the service carries them; else not a message. */
export function isWireMessage(value: unknown): value is WireMessage {
  return isJsonObject(value) && typeof value.id === 'string' && value.id !== '';
}

/**
 * A message of a room's history as a store record. Its reactions are kept as sent, so a
 * message the service lists without reactions has an empty reaction map here: a merge over
 * a stored copy then clears reactions that were taken back meanwhile.
 */
export function mapMessage(
  wire: WireMessage,
  roomId: string,
  currentUserId: string | undefined,
): MessageRecord {
  const text = (value: unknown) => (typeof value === 'string' ? value : '');
  const userId = text(wire.user_id);
  const record: MessageRecord = {
    id: wire.id,
    userId,
    name: text(wire.name),
    avatar: text(wire.avatar),
    avatarFrame: text(wire.avatar_frame),
    text: text(wire.text),
    timestamp: typeof wire.timestamp === 'number' ? wire.timestamp : 0,
    isSelf: userId !== '' && userId === currentUserId,
    channelId: roomId,
    replyTo: text(wire.reply_to),
  };
  if (isJsonObject(wire.reactions)) {
    record.reactions = Object.fromEntries(
      Object.entries(wire.reactions)
        .filter((entry): entry is [string, WireReaction] => isJsonObject(entry[1]))
        .map(([emoji, reaction]) => [emoji, mapReaction(emoji, reaction)]),
    );
  }
  return record;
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
