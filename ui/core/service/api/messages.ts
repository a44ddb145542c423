import { apiPath, definedFields, type ApiTransport, type NoReply } from './transport';
import type { WireMessage, WirePinnedMessage } from './wire';

export interface HistoryPage {
  /** Page size; the service's default when not given or 0. */
  limit?: number;
  /** Only messages older than this message id. */
  before?: string;
}

export interface MessagesReply {
  messages?: WireMessage[];
  has_more?: boolean;
}

export interface DirectMessageReply {
  message?: WireMessage;
}

export interface PinnedReply {
  pinned?: WirePinnedMessage[];
}

export function messagesApi(http: ApiTransport) {
  return {
    getMessages: (roomId: string, page: HistoryPage = {}) => {
      const query = new URLSearchParams({ room_id: roomId });
      if (page.limit) query.set('limit', String(page.limit));
      if (page.before) query.set('before', page.before);
      return http.get<MessagesReply>(`/api/messages?${query}`);
    },

    addReaction: (messageId: string, emoji: string) =>
      http.post<NoReply>(apiPath`/api/messages/${messageId}/reactions`, { emoji }),

    removeReaction: (messageId: string, emoji: string) =>
      http.delete<NoReply>(apiPath`/api/messages/${messageId}/reactions/${emoji}`),

    sendDMMessage: (roomId: string, text: string, replyTo?: string) =>
      http.post<DirectMessageReply>(
        apiPath`/api/dms/${roomId}/messages`,
        definedFields({ text, reply_to: replyTo }),
      ),

    editDMMessage: (roomId: string, messageId: string, text: string) =>
      http.patch<NoReply>(apiPath`/api/dms/${roomId}/messages/${messageId}`, { text }),

    deleteDMMessage: (roomId: string, messageId: string) =>
      http.delete<NoReply>(apiPath`/api/dms/${roomId}/messages/${messageId}`),

    pinMessage: (channelId: string, messageId: string) =>
      http.post<NoReply>(apiPath`/api/channels/${channelId}/messages/${messageId}/pin`),

    unpinMessage: (channelId: string, messageId: string) =>
      http.delete<NoReply>(apiPath`/api/channels/${channelId}/messages/${messageId}/pin`),

    getPinnedMessages: (channelId: string) =>
      http.get<PinnedReply>(apiPath`/api/channels/${channelId}/pinned`),
  };
}
