// The shared records of the interface. Ids are opaque texts assigned by the service; times
// are milliseconds since the Unix epoch.

import type { WireServerInvite } from '../service/api/wire';

/** A user's standing in a server, also the minimum standing to write or speak in a channel. */
export type ServerRank = 'owner' | 'moderator' | 'member';

export type ChannelType = 'text' | 'voice';

export type PresenceStatus = 'online' | 'dnd' | 'offline';

export type Language = 'ru' | 'en';

export type Theme = 'dark' | 'light';

export interface CurrentUser {
  id: string;
  name: string;
  avatar: string;
  /** Frame id; empty for none. */
  avatarFrame: string;
  /** Image address; empty for none. */
  banner: string;
}

export interface FriendProfile {
  id: string;
  name: string;
  avatar: string;
  avatarFrame: string;
}

export interface ChannelRecord {
  /** Also the channel's room id. */
  id: string;
  name: string;
  type: ChannelType;
  /** Minimum rank to write; views treat absent as "member". */
  writeRole?: ServerRank;
  /** Minimum rank to speak in a voice channel; views treat absent as "member". */
  speakRole?: ServerRank;
  /** Minimum pause in seconds between one user's messages; 0 = off. */
  slowmode: number;
}

export interface ServerRecord {
  id: string;
  name: string;
  /** Image address or a short text drawn as the icon. */
  icon?: string;
  banner: string;
  ownerId: string;
  myRole: ServerRank;
  channels: ChannelRecord[];
}

export interface RoleRecord {
  id: string;
  name: string;
  color: string;
}

export interface MemberRecord {
  id: string;
  name: string;
  serverNick: string;
  nickColor: string;
  roleColor: string;
  roles: RoleRecord[];
  avatar?: string;
  avatarFrame: string;
  role?: ServerRank;
  online?: boolean;
  status: PresenceStatus;
  activity: string;
  customStatus: string;
  /** End of a time-out; 0 = none. */
  timeoutUntil: number;
}

export interface ReactionUser {
  id: string;
  name: string;
  avatar: string;
}

export interface ReactionEntry {
  emoji: string;
  count: number;
  /** The signed-in user is among the reactors. */
  me: boolean;
  /** At most 25 reactors are kept. */
  users: ReactionUser[];
}

/** What a message and a pin of it both record. */
interface PostedText {
  id: string;
  userId: string;
  /** The author's display name when the message was sent. */
  name: string;
  avatar: string;
  avatarFrame: string;
  text: string;
  timestamp: number;
  /** Room id of the message. */
  channelId: string;
}

export interface MessageRecord extends PostedText {
  /** The author is the signed-in user. */
  isSelf: boolean;
  /** Id of the message answered; empty for none. */
  replyTo: string;
  /** Keyed by emoji; absent when there are none. */
  reactions?: Record<string, ReactionEntry>;
}

export interface PinnedRecord extends PostedText {
  pinnedAt: number;
}

/** A server invitation, kept exactly as the service sends it. */
export type ServerInvitation = WireServerInvite;

export type ToastType = 'info' | 'success' | 'error';

export interface Toast {
  /** Creation time plus a random fraction below 1. */
  id: number;
  text: string;
  type: ToastType;
}

export interface StatusEntry {
  status: PresenceStatus;
  activity: string;
  customStatus: string;
}

export interface VoicePresence {
  /** The voice channel the user is in. */
  roomId: string;
  name: string;
  avatar: string;
  /** Avatar frame id. */
  frame: string;
}

/** The voice channel the signed-in user has joined. */
export interface VoiceConnection {
  serverId: string;
  roomId: string;
}

export interface TypingMark {
  name: string;
  avatar: string;
  /** When the typing signal was sent. */
  at: number;
}

export interface RoomUser {
  id: string;
  name: string;
  avatar: string;
  avatarFrame: string;
}

export interface AudioSettings {
  noiseSuppression: boolean;
  echoCancellation: boolean;
  autoGainControl: boolean;
  /** Percent. */
  micVolume: number;
  /** Level on the speaking detector's 0–255 scale. */
  voiceThreshold: number;
  inputDeviceId: string | null;
  outputDeviceId: string | null;
}

/** A message to the realtime gateway: a JSON object named by its `type`. */
export interface GatewayMessage {
  type: string;
  [field: string]: unknown;
}

/** Writes one message to the open gateway connection; dropped when it is not open. */
export type GatewaySender = (message: GatewayMessage) => void;
