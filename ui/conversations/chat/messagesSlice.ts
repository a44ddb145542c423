import type { MessagesState } from './messagesState';
import type { MessageRecord } from '../../core/store/records';
import type { SliceCreator } from '../../core/store/slice';
import {
  countMessages,
  locateMessage,
  messagesOfRoom,
  withHeldMessage,
  withRoomMessages,
  type HeldMessage,
  type MessagesByRoom,
} from '../../core/store/roomMessages';
import { keepIfEqual, withEntry } from '../../core/store/stateChanges';

export interface MessagesActions {
  /** Adds a live or sent message; a second copy of the same id changes nothing. */
  addMessage(message: MessageRecord): void;
  /**
   * Merges a page of a room's history: known messages take the page's fields, new ones are
   * added; the list is put in time order and keeps its newest 800 messages.
   */
  mergeHistory(roomId: string, page: MessageRecord[]): void;
  /** Adds an older page of a room (no trimming) and records whether still older ones exist. */
  prependMessages(roomId: string, page: MessageRecord[], hasMore: boolean): void;
  /** Records whether the service has said that a room has no older messages. */
  setHistoryLoadedAll(roomId: string, done: boolean): void;
  /** Replaces the text of the message with that id, in whatever room. */
  editMessage(messageId: string, text: string): void;
  deleteMessage(messageId: string): void;
}

declare module '../../core/store/slice' {
  interface AppStore extends MessagesState, MessagesActions {}
}

/** Past this many messages in all rooms, {@link MessagesActions.addMessage} trims the other rooms. */
export const MESSAGE_LIST_LIMIT = 800;
/** How many messages of the rooms not shown survive a trim, all those rooms together. */
export const OTHER_ROOMS_KEPT = 400;

/** Chronological order within a room: by time, then by id. */
export function compareMessages(a: MessageRecord, b: MessageRecord): number {
  if (a.timestamp !== b.timestamp) return a.timestamp - b.timestamp;
  if (a.id === b.id) return 0;
  return a.id < b.id ? -1 : 1;
}

/**
 * The rooms held near their limit: past 800 messages in all, the active room's are all kept
 * and the other rooms together keep only their newest 400, and only when they hold more.
 */
function trimmed(byRoom: MessagesByRoom, activeRoom: string | null): MessagesByRoom {
  if (countMessages(byRoom) <= MESSAGE_LIST_LIMIT) return byRoom;
  const others = Object.keys(byRoom).filter((roomId) => roomId !== activeRoom);
  const othersCount = others.reduce(
    (sum, roomId) => sum + messagesOfRoom(byRoom, roomId).length,
    0,
  );
  return othersCount <= OTHER_ROOMS_KEPT ? byRoom : keepNewest(byRoom, others, OTHER_ROOMS_KEPT);
}

/** Only the newest 800 messages of all rooms, each room in time order. */
function newestOfAll(byRoom: MessagesByRoom): MessagesByRoom {
  const sorted = sortedRooms(byRoom);
  return countMessages(sorted) <= MESSAGE_LIST_LIMIT
    ? sorted
    : keepNewest(sorted, Object.keys(sorted), MESSAGE_LIST_LIMIT);
}

/**
 * The given rooms in time order, together keeping only their newest `keep` messages: each
 * loses the messages older than the oldest one kept. A room that keeps none goes.
 */
function keepNewest(byRoom: MessagesByRoom, roomIds: string[], keep: number): MessagesByRoom {
  const rooms = roomIds.map((roomId) => {
    const list = messagesOfRoom(byRoom, roomId);
    return { roomId, list: isSorted(list) ? list : [...list].sort(compareMessages), first: 0 };
  });
  // Drops the oldest remaining message of all the rooms until `keep` are left: each room's
  // `first` then marks its oldest message kept.
  let surplus = rooms.reduce((sum, { list }) => sum + list.length, 0) - keep;
  for (; surplus > 0; surplus -= 1) {
    let oldest: { room: (typeof rooms)[number]; head: MessageRecord } | undefined;
    for (const room of rooms) {
      const head = room.list[room.first];
      if (head && (!oldest || compareMessages(head, oldest.head) < 0)) oldest = { room, head };
    }
    if (oldest) oldest.room.first += 1;
  }
  const changed = rooms.filter(({ roomId, list, first }) => {
    return first > 0 || list !== messagesOfRoom(byRoom, roomId);
  });
  if (changed.length === 0) return byRoom;
  const result = new Map(Object.entries(byRoom));
  for (const { roomId, list, first } of changed) {
    if (first === list.length) result.delete(roomId);
    else result.set(roomId, list.slice(first));
  }
  return Object.fromEntries(result);
}

/** Every room in time order; rooms already in order keep their lists. */
function sortedRooms(byRoom: MessagesByRoom): MessagesByRoom {
  let result = byRoom;
  for (const [roomId, list] of Object.entries(byRoom)) {
    if (!isSorted(list)) result = { ...result, [roomId]: [...list].sort(compareMessages) };
  }
  return result;
}

/** Without an empty reaction map: a message without reactions has none at all. */
function withoutEmptyReactions(message: MessageRecord): MessageRecord {
  if (!message.reactions || Object.keys(message.reactions).length > 0) return message;
  const record = { ...message };
  delete record.reactions;
  return record;
}

function sameFields(a: MessageRecord, b: MessageRecord): boolean {
  const keys = Object.keys(a) as (keyof MessageRecord)[];
  return keys.length === Object.keys(b).length && keys.every((key) => Object.is(a[key], b[key]));
}

/**
 * A stored message overwritten by a page's copy; fields the page lacks stay. A page that
 * carries a reaction map, even an empty one, replaces the stored reactions. The same record
 * when nothing differs.
 */
function overwritten(stored: MessageRecord, page: MessageRecord): MessageRecord {
  const merged = { ...stored, ...page };
  if (stored.reactions && page.reactions) {
    merged.reactions = keepIfEqual(stored.reactions, page.reactions);
  }
  const result = withoutEmptyReactions(merged);
  return sameFields(stored, result) ? stored : result;
}

function isSorted(messages: MessageRecord[]): boolean {
  return messages.every((message, i, list) => {
    const previous = list[i - 1];
    return !previous || compareMessages(previous, message) <= 0;
  });
}

/** The room of every held message by its id, except the messages of one room. */
function roomsOutside(byRoom: MessagesByRoom, roomId: string): Map<string, string> {
  const rooms = new Map<string, string>();
  for (const [otherRoom, list] of Object.entries(byRoom)) {
    if (otherRoom !== roomId) for (const { id } of list) rooms.set(id, otherRoom);
  }
  return rooms;
}

/**
 * The rooms with a page of one room merged in: a message held (in whatever room) takes the
 * page's fields and belongs to the page's room from then on; a new one is added to that room.
 */
function withPageMerged(byRoom: MessagesByRoom, roomId: string, page: MessageRecord[]) {
  const room = [...messagesOfRoom(byRoom, roomId)];
  const indexById = new Map(room.map(({ id }, i) => [id, i]));
  let elsewhere: Map<string, string> | undefined;
  const leaving: HeldMessage[] = [];
  let changed = false;
  for (const pageMessage of page) {
    const incoming = { ...pageMessage, channelId: roomId };
    const index = indexById.get(incoming.id);
    const stored = index === undefined ? undefined : room[index];
    if (index !== undefined && stored) {
      const merged = overwritten(stored, incoming);
      if (merged !== stored) {
        room[index] = merged;
        changed = true;
      }
      continue;
    }
    elsewhere ??= roomsOutside(byRoom, roomId);
    const heldIn = elsewhere.get(incoming.id);
    const held = heldIn === undefined ? undefined : locateMessage(byRoom, incoming.id);
    if (held) leaving.push(held);
    const message = held ? overwritten(held.message, incoming) : withoutEmptyReactions(incoming);
    indexById.set(incoming.id, room.push(message) - 1);
    changed = true;
  }
  if (!changed) return byRoom;
  let result = withRoomMessages(byRoom, roomId, room);
  for (const from of new Set(leaving.map((held) => held.roomId))) {
    const gone = new Set(leaving.filter((held) => held.roomId === from).map(({ index }) => index));
    const rest = messagesOfRoom(result, from).filter((_, i) => !gone.has(i));
    result = withRoomMessages(result, from, rest);
  }
  return result;
}

export const createMessagesSlice: SliceCreator<MessagesActions> = (set) => ({
  addMessage: (message) =>
    set((state) => {
      if (locateMessage(state.messagesByRoom, message.id)) return state;
      const room = messagesOfRoom(state.messagesByRoom, message.channelId);
      const byRoom = withRoomMessages(state.messagesByRoom, message.channelId, [...room, message]);
      return { messagesByRoom: trimmed(byRoom, state.activeRoom) };
    }),

  mergeHistory: (roomId, page) =>
    set((state) => {
      const messagesByRoom = newestOfAll(withPageMerged(state.messagesByRoom, roomId, page));
      return messagesByRoom === state.messagesByRoom ? state : { messagesByRoom };
    }),

  prependMessages: (roomId, page, hasMore) =>
    set((state) => {
      const known = new Set(
        Object.values(state.messagesByRoom).flatMap((list) => list.map(({ id }) => id)),
      );
      const added = page.filter(({ id }) => !known.has(id) && known.add(id));
      const historyLoadedAll = withEntry(state.historyLoadedAll, roomId, !hasMore);
      if (added.length === 0) {
        return historyLoadedAll === state.historyLoadedAll ? state : { historyLoadedAll };
      }
      const room = [
        ...messagesOfRoom(state.messagesByRoom, roomId),
        ...added.map((message) => withoutEmptyReactions({ ...message, channelId: roomId })),
      ];
      const byRoom = withRoomMessages(state.messagesByRoom, roomId, room);
      return { messagesByRoom: sortedRooms(byRoom), historyLoadedAll };
    }),

  setHistoryLoadedAll: (roomId, done) =>
    set((state) => {
      const historyLoadedAll = withEntry(state.historyLoadedAll, roomId, done);
      return historyLoadedAll === state.historyLoadedAll ? state : { historyLoadedAll };
    }),

  editMessage: (messageId, text) =>
    set((state) => {
      const held = locateMessage(state.messagesByRoom, messageId);
      if (!held || held.message.text === text) return state;
      return {
        messagesByRoom: withHeldMessage(state.messagesByRoom, held, { ...held.message, text }),
      };
    }),

  deleteMessage: (messageId) =>
    set((state) => {
      const held = locateMessage(state.messagesByRoom, messageId);
      if (!held) return state;
      const rest = messagesOfRoom(state.messagesByRoom, held.roomId).filter(
        ({ id }) => id !== messageId,
      );
      return { messagesByRoom: withRoomMessages(state.messagesByRoom, held.roomId, rest) };
    }),
});
