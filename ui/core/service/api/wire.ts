// Objects as the service sends them. Field names are the wire's own, camelCase and
// snake_case mixed; any field may be missing from a reply, and callers supply the defaults.

export interface WireUser {
  id: string;
  nickname?: string;
  avatar?: string;
  avatarFrame?: string;
  banner?: string;
  customStatus?: string;
  /** Only in a profile lookup. */
  createdAt?: number;
  status?: string;
  activity?: string;
}

export interface WireFriend {
  id: string;
  nickname?: string;
  avatar?: string;
  avatarFrame?: string;
}

export interface WireChannel {
  id: string;
  name?: string;
  type?: string;
  write_role?: string;
  speak_role?: string;
  /** Seconds; 0 = off. */
  slowmode?: number;
}

export interface WireServer {
  id: string;
  name?: string;
  icon?: string;
  banner?: string;
  ownerId?: string;
  myRole?: string;
  channels?: WireChannel[];
}

export interface WireRole {
  id: string;
  name?: string;
  color?: string;
}

export interface WireMember {
  id: string;
  nickname?: string;
  serverNick?: string;
  nickColor?: string;
  roleColor?: string;
  roles?: WireRole[];
  avatar?: string;
  avatarFrame?: string;
  role?: string;
  online?: boolean;
  status?: string;
  activity?: string;
  customStatus?: string;
  timeoutUntil?: number;
}

export interface WireReactionUser {
  id: string;
  name?: string;
  avatar?: string;
}

export interface WireReaction {
  emoji: string;
  count: number;
  /** The requesting user is among the reactors. */
  me?: boolean;
  users?: WireReactionUser[];
}

/** What a message and a pin of it both carry. */
interface WirePostedText {
  id: string;
  user_id?: string;
  name?: string;
  avatar?: string;
  avatar_frame?: string;
  text?: string;
  timestamp?: number;
}

export interface WireMessage extends WirePostedText {
  reply_to?: string;
  reactions?: Record<string, WireReaction>;
  /** Only in a direct-message send reply. */
  room_id?: string;
}

export interface WirePinnedMessage extends WirePostedText {
  channel_id?: string;
  pinned_at?: number;
}

export interface WireServerInvite {
  id: string;
  from_id?: string;
  from_name?: string;
  from_avatar?: string;
  server?: WireServer;
}

export interface WireBan {
  user_id: string;
  nickname?: string;
  avatar?: string;
  reason?: string;
  /** 0 = permanent. */
  expires_at?: number;
}

export interface WireLogEntry {
  id: string;
  actor_name?: string;
  /** `server_rename`, `channel_create`, `channel_rename`, `channel_delete`, `role`, `kick`, or another. */
  action?: string;
  target_name?: string;
  detail?: string;
  created_at?: number;
}
