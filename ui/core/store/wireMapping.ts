import type { WireChannel, WireFriend, WireServer } from '../service/api/wire';
import type { ChannelRecord, FriendProfile, ServerRank, ServerRecord } from './records';

const RANKS: readonly string[] = ['owner', 'moderator', 'member'] satisfies ServerRank[];

/** A rank from the wire; anything that is not a known rank counts as absent. */
export function parseRank(value: unknown): ServerRank | undefined {
  return typeof value === 'string' && RANKS.includes(value) ? (value as ServerRank) : undefined;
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
