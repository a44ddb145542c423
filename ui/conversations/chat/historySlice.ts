import { isJsonObject } from '../../core/json';
import { mapWireList } from '../../core/service/api/wireFields';
import { mapMessage } from '../../core/service/api/wireMapping';
import type { MessagesReply } from '../../core/service/api/messages';
import type { MessageRecord } from '../../core/store/records';
import { messagesOfRoom, type MessagesByRoom } from '../../core/store/roomMessages';
import type { SliceCreator } from '../../core/store/slice';
import { compareMessages } from './messagesSlice';

export interface HistoryActions {
  /**
   * Fetches the newest page of a room, of the size the service chooses, and merges it into
   * the list. Resolves false when the service could not be asked; nothing changes then.
   */
  loadLatestHistory(roomId: string): Promise<boolean>;
  /**
   * Fetches the page before the oldest message held for the room and adds it. Resolves false
   * when the service could not be asked; nothing changes then.
   */
  loadOlderHistory(roomId: string): Promise<boolean>;
}

declare module '../../core/store/slice' {
  // eslint-disable-next-line @typescript-eslint/no-empty-object-type -- adds this slice to the store
  interface AppStore extends HistoryActions {}
}

/** Messages per older page. */
export const OLDER_PAGE_SIZE = 50;

/** The room's oldest held message: older pages are asked for by its id, not by a time. */
export function oldestMessageOf(byRoom: MessagesByRoom, roomId: string): MessageRecord | undefined {
  let oldest: MessageRecord | undefined;
  for (const message of messagesOfRoom(byRoom, roomId)) {
    if (!oldest || compareMessages(message, oldest) < 0) oldest = message;
  }
  return oldest;
}

/** The messages of a history reply as records of the room; entries that are no message go. */
function pageOf(reply: MessagesReply, roomId: string, currentUserId: string | undefined) {
  const arrivedAt = Date.now();
  return mapWireList(isJsonObject(reply) ? reply.messages : undefined, (wire) =>
    mapMessage(wire, roomId, currentUserId, arrivedAt),
  );
}

/** Only an explicit "more" keeps paging open: a reply without the flag ends the history. */
function hasMore(reply: MessagesReply): boolean {
  return isJsonObject(reply) && reply.has_more === true;
}

export const createHistorySlice: SliceCreator<HistoryActions> = (_set, get, { api }) => ({
  async loadLatestHistory(roomId) {
    let reply: MessagesReply;
    try {
      reply = await api.getMessages(roomId);
    } catch (error) {
      console.error('getMessages failed:', error);
      return false;
    }
    const { setHistoryLoadedAll, mergeHistory, currentUser } = get();
    setHistoryLoadedAll(roomId, !hasMore(reply));
    mergeHistory(roomId, pageOf(reply, roomId, currentUser?.id));
    return true;
  },

  async loadOlderHistory(roomId) {
    const oldest = oldestMessageOf(get().messagesByRoom, roomId);
    if (!oldest) return true;
    let reply: MessagesReply;
    try {
      reply = await api.getMessages(roomId, { limit: OLDER_PAGE_SIZE, before: oldest.id });
    } catch (error) {
      console.error('getMessages (older page) failed:', error);
      return false;
    }
    const { prependMessages, currentUser } = get();
    prependMessages(roomId, pageOf(reply, roomId, currentUser?.id), hasMore(reply));
    return true;
  },
});
