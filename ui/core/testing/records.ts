import type { WireServer } from '../service/api/wire';
import type { ChannelRecord, MemberRecord, MessageRecord, ServerRecord } from '../store/records';
import type { MessagesByRoom } from '../store/roomMessages';

export function channel(id: string, type: ChannelRecord['type'] = 'text'): ChannelRecord {
  return { id, name: id, type, slowmode: 0 };
}

export function server(id: string, channels: ChannelRecord[] = []): ServerRecord {
  return { id, name: id, banner: '', ownerId: 'owner', myRole: 'member', channels };
}

/** The wire form of a server with text channels of the given ids. */
export function wireServer(id: string, channelIds: string[] = []): WireServer {
  return {
    id,
    name: id,
    ownerId: 'owner',
    myRole: 'member',
    channels: channelIds.map((channelId) => ({ id: channelId, name: channelId, type: 'text' })),
  };
}

export function message(
  id: string,
  channelId: string,
  fields: Partial<MessageRecord> = {},
): MessageRecord {
  return {
    id,
    userId: 'u2',
    name: 'Bo',
    avatar: 'https://cdn.example/bo.png',
    avatarFrame: '',
    text: `text of ${id}`,
    timestamp: 1000,
    isSelf: false,
    channelId,
    replyTo: '',
    ...fields,
  };
}

export function member(id: string, fields: Partial<MemberRecord> = {}): MemberRecord {
  return {
    id,
    name: id,
    serverNick: '',
    nickColor: '',
    roleColor: '',
    roles: [],
    avatarFrame: '',
    status: 'online',
    activity: '',
    customStatus: '',
    timeoutUntil: 0,
    ...fields,
  };
}

/** Every held message, room after room, each room in its own order. */
export function allMessages(byRoom: MessagesByRoom): MessageRecord[] {
  return Object.values(byRoom).flat();
}
