import { isJsonObject, type JsonObject } from '../../core/json';
import type { AppStore } from '../../core/store/slice';
import type { VoicePresence } from '../../core/store/records';
import type { FrameContext, FrameHandler } from '../../core/gateway/frameContext';
import { numberField, textField } from '../../core/service/api/wireFields';
import { mapMessage, mapPinnedMessage } from '../../core/service/api/wireMapping';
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

function voicePresence(entry: JsonObject): VoicePresence {
  return {
    roomId: textField(entry, 'room_id'),
    name: textField(entry, 'name'),
    avatar: textField(entry, 'avatar'),
    frame: textField(entry, 'avatar_frame'),
  };
}

/** Which user's reaction with which emoji on which message; none when a part is missing. */
function reactionOf(frame: JsonObject): ReactionRemoved | null {
  const reaction = {
    message_id: textField(frame, 'message_id'),
    emoji: textField(frame, 'emoji'),
    user_id: textField(frame, 'user_id'),
  };
  return reaction.message_id && reaction.emoji && reaction.user_id ? reaction : null;
}

function currentUserId(context: FrameContext): string | undefined {
  return context.store().currentUser?.id;
}

function chatMessage(frame: JsonObject, context: FrameContext): void {
  const store = context.store();
  const me = currentUserId(context);
  const message = mapMessage(frame, textField(frame, 'channel_id'), me, context.now());
  if (!message) return;
  const { userId, channelId, text, name, avatar } = message;
  store.addMessage(message);
  if (channelId) store.setTypingUser(channelId, userId, null);
  if (userId && userId !== me) {
    context.chatMessageFromOther({ userId, channelId, text, name, avatar });
  }
}

function typing(frame: JsonObject, context: FrameContext): void {
  const roomId = textField(frame, 'channel_id');
  const userId = textField(frame, 'user_id');
  if (!roomId || !userId || userId === currentUserId(context)) return;
  const at = numberField(frame, 'at') ?? context.now();
  context.store().setTypingUser(roomId, userId, {
    name: textField(frame, 'name', UNNAMED_TYPIST),
    avatar: textField(frame, 'avatar'),
    at,
  });
  context.expireTypingMark(roomId, userId, at);
}

function messagePinned(frame: JsonObject, context: FrameContext): void {
  const channelId = textField(frame, 'channel_id');
  // The frame names the pinned message by `message_id`, where a listed pin has its `id`.
  const pin = mapPinnedMessage({ ...frame, id: frame.message_id }, channelId, context.now());
  if (channelId && pin) context.store().pinMessage(channelId, pin);
}

/**
 * What each service event does to the store. A frame missing a field its change needs
 * (the message an edit is for, the user a status belongs to) is dropped.
 */
const frameHandlers: Record<string, FrameHandler> = {
  Identified: (_frame, context) => context.identified(),
  ResyncDone: () => undefined,
  ResyncTooOld: (_frame, context) => context.resyncTooOld(),

  GlobalVoiceState(frame, context) {
    const entries = Array.isArray(frame.states) ? frame.states.filter(isJsonObject) : [];
    const states: Record<string, VoicePresence> = {};
    for (const entry of entries) {
      const userId = textField(entry, 'user_id');
      if (userId) states[userId] = voicePresence(entry);
    }
    context.store().setGlobalVoiceState(states);
  },

  VoiceStateUpdate(frame, context) {
    const userId = textField(frame, 'user_id');
    if (!userId) return;
    const { roomId, name, avatar, frame: avatarFrame } = voicePresence(frame);
    context.store().updateGlobalVoiceState(userId, roomId || null, name, avatar, avatarFrame);
  },

  UserProfileChanged(frame, context) {
    const userId = textField(frame, 'user_id');
    if (!userId) return;
    context.store().applyUserProfileChange(userId, {
      name: textField(frame, 'name'),
      avatar: textField(frame, 'avatar'),
      avatarFrame: textField(frame, 'avatar_frame'),
    });
  },

  UserStatusChanged(frame, context) {
    const userId = textField(frame, 'user_id');
    if (!userId) return;
    context
      .store()
      .applyUserStatusChange(
        userId,
        textField(frame, 'status', 'online'),
        textField(frame, 'activity'),
        textField(frame, 'custom_status'),
      );
  },

  MemberAppearanceChanged(frame, context) {
    const serverId = textField(frame, 'server_id');
    const userId = textField(frame, 'user_id');
    if (!serverId || !userId) return;
    const changes: { color?: string; nick?: string } = {};
    // An empty colour or nickname is a reset, so presence counts, not content.
    if (typeof frame.color === 'string') changes.color = frame.color;
    if (typeof frame.nick === 'string') changes.nick = frame.nick;
    context.store().applyMemberAppearance(serverId, userId, changes);
  },

  RolesChanged(frame, context) {
    const serverId = textField(frame, 'server_id');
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
      name: textField(frame, 'name'),
      avatar: textField(frame, 'avatar'),
    });
  },

  ReactionRemoved(frame, context) {
    const reaction = reactionOf(frame);
    if (reaction) context.store().applyReactionRemoved(reaction);
  },

  Typing: typing,

  MessageEdited(frame, context) {
    const messageId = textField(frame, 'message_id');
    // A missing text is a broken frame, not an edit to nothing: the message keeps its text.
    if (!messageId || typeof frame.new_text !== 'string') return;
    context.store().editMessage(messageId, frame.new_text);
  },

  MessageDeleted(frame, context) {
    const messageId = textField(frame, 'message_id');
    const channelId = textField(frame, 'channel_id');
    if (!messageId) return;
    context.store().deleteMessage(messageId);
    if (channelId) context.store().unpinMessage(channelId, messageId);
  },

  MessageRead(frame, context) {
    const roomId = textField(frame, 'channel_id');
    const userId = textField(frame, 'user_id');
    const timestamp = numberField(frame, 'timestamp');
    if (!roomId || !userId || timestamp === undefined) return;
    context.store().updateRoomRead(roomId, userId, timestamp);
  },

  FriendsChanged(frame, context) {
    const userId = textField(frame, 'user_id');
    if (userId && userId === currentUserId(context)) void context.store().refreshFriends();
  },

  ServerInvite(frame, context) {
    const store = context.store();
    const server = isJsonObject(frame.server) ? frame.server : {};
    void store.refreshServerInvites();
    store.pushToast({
      text: serverInviteText(textField(frame, 'from_name'), textField(server, 'name')),
      type: 'info',
    });
  },

  ServerInviteAccepted(frame, context) {
    context
      .store()
      .pushToast({ text: inviteAcceptedText(textField(frame, 'to_name')), type: 'success' });
  },

  ServerInviteDeclined(frame, context) {
    context
      .store()
      .pushToast({ text: inviteDeclinedText(textField(frame, 'to_name')), type: 'info' });
  },

  ServersChanged(frame, context) {
    const store = context.store();
    const serverId = textField(frame, 'server_id');
    void store.refreshServers();
    if (serverId) void store.refreshServerMembers(serverId);
  },

  ServerKicked(frame, context) {
    const store = context.store();
    void store.refreshServers();
    store.pushToast({ text: kickedText(textField(frame, 'server_name')), type: 'error' });
  },

  ServerBanned(frame, context) {
    const store = context.store();
    const text = bannedText(textField(frame, 'server_name'), numberField(frame, 'expires_at') ?? 0);
    void store.refreshServers();
    store.pushToast({ text, type: 'error' });
  },

  ServerTimedOut(frame, context) {
    const now = context.now();
    const until = numberField(frame, 'until') ?? now;
    context.store().pushToast({
      text: timedOutText(textField(frame, 'server_name'), until, now),
      type: 'error',
    });
  },

  MessagePinned: messagePinned,

  MessageUnpinned(frame, context) {
    const channelId = textField(frame, 'channel_id');
    const messageId = textField(frame, 'message_id');
    if (channelId && messageId) context.store().unpinMessage(channelId, messageId);
  },
};

/** Acts on one parsed frame; a frame of a type the client does not know is ignored. */
export function handleFrame(frame: JsonObject, context: FrameContext): void {
  const type = frame.type;
  if (typeof type !== 'string' || !Object.hasOwn(frameHandlers, type)) return;
  frameHandlers[type]?.(frame, context);
}
