import { frameParser, type FrameUnion } from '../socket/frameSchema';

/** The fields of a posted message, live or pinned. */
const POSTED_TEXT = {
  user_id: 'text',
  name: 'text',
  avatar: 'text',
  avatar_frame: 'text',
  text: 'text',
  timestamp: 'number',
  channel_id: 'text',
} as const;

/** Every event the gateway socket brings that this client acts on, with its fields. */
const GATEWAY_FRAMES = {
  Identified: {},
  ResyncDone: {},
  ResyncTooOld: {},
  GlobalVoiceState: { states: 'list' },
  VoiceStateUpdate: {
    user_id: 'text',
    room_id: 'text',
    name: 'text',
    avatar: 'text',
    avatar_frame: 'text',
  },
  UserProfileChanged: { user_id: 'text', name: 'text', avatar: 'text', avatar_frame: 'text' },
  UserStatusChanged: { user_id: 'text', status: 'text', activity: 'text', custom_status: 'text' },
  MemberAppearanceChanged: { server_id: 'text', user_id: 'text', color: 'text', nick: 'text' },
  RolesChanged: { server_id: 'text' },
  ChatMessage: { ...POSTED_TEXT, id: 'text', reply_to: 'text' },
  ReactionAdded: {
    message_id: 'text',
    emoji: 'text',
    user_id: 'text',
    name: 'text',
    avatar: 'text',
  },
  ReactionRemoved: { message_id: 'text', emoji: 'text', user_id: 'text' },
  Typing: { channel_id: 'text', user_id: 'text', name: 'text', avatar: 'text', at: 'number' },
  MessageEdited: { message_id: 'text', new_text: 'text' },
  MessageDeleted: { message_id: 'text', channel_id: 'text' },
  MessageRead: { channel_id: 'text', user_id: 'text', timestamp: 'number' },
  FriendsChanged: { user_id: 'text' },
  ServerInvite: { from_name: 'text', server: 'object' },
  ServerInviteAccepted: { to_name: 'text' },
  ServerInviteDeclined: { to_name: 'text' },
  ServersChanged: { server_id: 'text' },
  ServerKicked: { server_name: 'text' },
  ServerBanned: { server_name: 'text', expires_at: 'number' },
  ServerTimedOut: { server_name: 'text', until: 'number' },
  MessagePinned: { ...POSTED_TEXT, message_id: 'text', pinned_at: 'number' },
  MessageUnpinned: { channel_id: 'text', message_id: 'text' },
} as const;

export type GatewayFrame = FrameUnion<typeof GATEWAY_FRAMES>;
export type GatewayFrameType = GatewayFrame['type'];
export type GatewayFrameOf<Type extends GatewayFrameType> = Extract<GatewayFrame, { type: Type }>;

/** Checks a gateway frame where it arrives; null for one to drop. */
export const parseGatewayFrame = frameParser('gateway', GATEWAY_FRAMES);
