import { isJsonObject, type JsonObject } from '../../core/json';
import type { FrameContext } from '../../core/gateway/frameContext';
import type {
  GatewayFrame,
  GatewayFrameOf,
  GatewayFrameType,
} from '../../core/gateway/gatewayFrames';
import { textField } from '../../core/service/api/wireFields';
import { mapMessage, mapPinnedMessage } from '../../core/service/api/wireMapping';
import type { AppStore } from '../../core/store/slice';
import type { VoicePresence } from '../../core/store/records';
import {
  bannedText,
  inviteAcceptedText,
  inviteDeclinedText,
  kickedText,
  serverInviteText,
  timedOutText,
} from './gatewayNotices';

/** Shown for a typing user the event does not name. */
export const UNNAMED_TYPIST = 'Кто-то';

type ReactionRemoved = Parameters<AppStore['applyReactionRemoved']>[0];

type FrameHandlerOf<Type extends GatewayFrameType> = (
  frame: GatewayFrameOf<Type>,
  context: FrameContext,
) => void;

function voicePresence(entry: JsonObject): VoicePresence {
  return {
    roomId: textField(entry, 'room_id'),
    name: textField(entry, 'name'),
    avatar: textField(entry, 'avatar'),
    frame: textField(entry, 'avatar_frame'),
  };
}

/** Which user's reaction with which emoji on which message; none when a part is missing. */
function reactionOf(
  frame: GatewayFrameOf<'ReactionAdded' | 'ReactionRemoved'>,
): ReactionRemoved | null {
  const reaction = {
    message_id: frame.message_id ?? '',
    emoji: frame.emoji ?? '',
    user_id: frame.user_id ?? '',
  };
  return reaction.message_id && reaction.emoji && reaction.user_id ? reaction : null;
}

function currentUserId(context: FrameContext): string | undefined {
  return context.store().currentUser?.id;
}

function chatMessage(frame: GatewayFrameOf<'ChatMessage'>, context: FrameContext): void {
  const store = context.store();
  const me = currentUserId(context);
  const message = mapMessage(frame, frame.channel_id ?? '', me, context.now());
  if (!message) return;
  const { userId, channelId, text, name, avatar } = message;
  store.addMessage(message);
  if (channelId) store.setTypingUser(channelId, userId, null);
  if (userId && userId !== me) {
    context.chatMessageFromOther({ userId, channelId, text, name, avatar });
  }
}

function typing(frame: GatewayFrameOf<'Typing'>, context: FrameContext): void {
  const { channel_id: roomId, user_id: userId } = frame;
  if (!roomId || !userId || userId === currentUserId(context)) return;
  const at = frame.at ?? context.now();
  context.store().setTypingUser(roomId, userId, {
    name: frame.name || UNNAMED_TYPIST,
    avatar: frame.avatar ?? '',
    at,
  });
  context.expireTypingMark(roomId, userId, at);
}

function messagePinned(frame: GatewayFrameOf<'MessagePinned'>, context: FrameContext): void {
  const channelId = frame.channel_id ?? '';
  // The frame names the pinned message by `message_id`, where a listed pin has its `id`.
  const pin = mapPinnedMessage({ ...frame, id: frame.message_id }, channelId, context.now());
  if (channelId && pin) context.store().pinMessage(channelId, pin);
}

/**
 * What each service event does to the store. A frame missing a field its change needs
 * (the message an edit is for, the user a status belongs to) is dropped.
 */
const frameHandlers: { [Type in GatewayFrameType]: FrameHandlerOf<Type> } = {
  Identified: (_frame, context) => context.identified(),
  ResyncDone: () => undefined,
  ResyncTooOld: (_frame, context) => context.resyncTooOld(),

  GlobalVoiceState(frame, context) {
    const entries = (frame.states ?? []).filter(isJsonObject);
    const states: Record<string, VoicePresence> = {};
    for (const entry of entries) {
      const userId = textField(entry, 'user_id');
      if (userId) states[userId] = voicePresence(entry);
    }
    context.store().setGlobalVoiceState(states);
  },

  VoiceStateUpdate(frame, context) {
    const userId = frame.user_id;
    if (!userId) return;
    const { roomId, name, avatar, frame: avatarFrame } = voicePresence(frame);
    context.store().updateGlobalVoiceState(userId, roomId || null, name, avatar, avatarFrame);
  },

  UserProfileChanged(frame, context) {
    const userId = frame.user_id;
    if (!userId) return;
    context.store().applyUserProfileChange(userId, {
      name: frame.name ?? '',
      avatar: frame.avatar ?? '',
      avatarFrame: frame.avatar_frame ?? '',
    });
  },

  UserStatusChanged(frame, context) {
    const userId = frame.user_id;
    if (!userId) return;
    context
      .store()
      .applyUserStatusChange(
        userId,
        frame.status || 'online',
        frame.activity ?? '',
        frame.custom_status ?? '',
      );
  },

  MemberAppearanceChanged(frame, context) {
    const { server_id: serverId, user_id: userId } = frame;
    if (!serverId || !userId) return;
    const changes: { color?: string; nick?: string } = {};
    // An empty colour or nickname is a reset, so presence counts, not content.
    if (frame.color !== undefined) changes.color = frame.color;
    if (frame.nick !== undefined) changes.nick = frame.nick;
    context.store().applyMemberAppearance(serverId, userId, changes);
  },

  RolesChanged(frame, context) {
    const serverId = frame.server_id;
    if (!serverId) return;
    // Both reloads start together; neither waits for the other.
    void context.store().refreshServerRoles(serverId);
    void context.store().refreshServerMembers(serverId);
  },

  ChatMessage: chatMessage,

  ReactionAdded(frame, context) {
    const reaction = reactionOf(frame);
    if (!reaction) return;
    context.store().applyReactionAdded({
      ...reaction,
      name: frame.name ?? '',
      avatar: frame.avatar ?? '',
    });
  },

  ReactionRemoved(frame, context) {
    const reaction = reactionOf(frame);
    if (reaction) context.store().applyReactionRemoved(reaction);
  },

  Typing: typing,

  MessageEdited(frame, context) {
    const messageId = frame.message_id;
    // A missing text is a broken frame, not an edit to nothing: the message keeps its text.
    if (!messageId || frame.new_text === undefined) return;
    context.store().editMessage(messageId, frame.new_text);
  },

  MessageDeleted(frame, context) {
    const { message_id: messageId, channel_id: channelId } = frame;
    if (!messageId) return;
    context.store().deleteMessage(messageId);
    if (channelId) context.store().unpinMessage(channelId, messageId);
  },

  MessageRead(frame, context) {
    const { channel_id: roomId, user_id: userId, timestamp } = frame;
    if (!roomId || !userId || timestamp === undefined) return;
    context.store().updateRoomRead(roomId, userId, timestamp);
  },

  FriendsChanged(frame, context) {
    const userId = frame.user_id;
    if (userId && userId === currentUserId(context)) void context.store().refreshFriends();
  },

  ServerInvite(frame, context) {
    const store = context.store();
    void store.refreshServerInvites();
    store.pushToast({
      text: serverInviteText(frame.from_name ?? '', textField(frame.server ?? {}, 'name')),
      type: 'info',
    });
  },

  ServerInviteAccepted(frame, context) {
    context.store().pushToast({ text: inviteAcceptedText(frame.to_name ?? ''), type: 'success' });
  },

  ServerInviteDeclined(frame, context) {
    context.store().pushToast({ text: inviteDeclinedText(frame.to_name ?? ''), type: 'info' });
  },

  ServersChanged(frame, context) {
    const store = context.store();
    const serverId = frame.server_id;
    void store.refreshServers();
    if (serverId) void store.refreshServerMembers(serverId);
  },

  ServerKicked(frame, context) {
    const store = context.store();
    void store.refreshServers();
    store.pushToast({ text: kickedText(frame.server_name ?? ''), type: 'error' });
  },

  ServerBanned(frame, context) {
    const store = context.store();
    const text = bannedText(frame.server_name ?? '', frame.expires_at ?? 0);
    void store.refreshServers();
    store.pushToast({ text, type: 'error' });
  },

  ServerTimedOut(frame, context) {
    const now = context.now();
    const until = frame.until ?? now;
    context.store().pushToast({
      text: timedOutText(frame.server_name ?? '', until, now),
      type: 'error',
    });
  },

  MessagePinned: messagePinned,

  MessageUnpinned(frame, context) {
    const { channel_id: channelId, message_id: messageId } = frame;
    if (channelId && messageId) context.store().unpinMessage(channelId, messageId);
  },
};

/** Acts on one checked frame. */
export function handleFrame(frame: GatewayFrame, context: FrameContext): void {
  // The table is keyed by type, so the handler found takes this frame's member of the union.
  (frameHandlers[frame.type] as FrameHandlerOf<GatewayFrameType>)(frame, context);
}
