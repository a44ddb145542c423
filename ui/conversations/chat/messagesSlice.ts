import type { MessageRecord } from '../../core/store/records';
import type { SliceCreator } from '../../core/store/slice';
import { keepIfEqual, withEntry } from '../../core/store/stateChanges';

export interface MessagesState {
  /** Keyed by room id: no older history to load. */
  historyLoadedAll: Record<string, boolean>;
}

export function initialMessagesState(): MessagesState {
  return { historyLoadedAll: {} };
}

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

/** Past this many messages, {@link MessagesActions.addMessage} trims the other rooms. */
export const MESSAGE_LIST_LIMIT = 800;
/** How many messages of the rooms not shown survive a trim. */
export const OTHER_ROOMS_KEPT = 400;

/** Chronological order within a room: by time, then by id. */
export function compareMessages(a: MessageRecord, b: MessageRecord): number {
  if (a.timestamp !== b.timestamp) return a.timestamp - b.timestamp;
  if (a.id === b.id) return 0;
  return a.id < b.id ? -1 : 1;
}

/**
 * The list held near its limit: the active room's messages are all kept, the other rooms keep
 * only their newest messages, and only when they are more than their share.
 */
function trimmed(messages: MessageRecord[], activeRoom: string | null): MessageRecord[] {
  if (messages.length <= MESSAGE_LIST_LIMIT) return messages;
  const active = messages.filter((message) => message.channelId === activeRoom);
  const others = messages.filter((message) => message.channelId !== activeRoom);
  if (others.length <= OTHER_ROOMS_KEPT) return messages;
  return [...others.sort(compareMessages).slice(-OTHER_ROOMS_KEPT), ...active];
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

export const createMessagesSlice: SliceCreator<MessagesActions> = (set) => ({
  addMessage: (message) =>
    set((state) =>
      state.messages.some(({ id }) => id === message.id)
        ? state
        : { messages: trimmed([...state.messages, message], state.activeRoom) },
    ),

  mergeHistory: (roomId, page) =>
    set((state) => {
      const indexById = new Map(state.messages.map(({ id }, i) => [id, i]));
      const messages = [...state.messages];
      let changed = false;
      for (const pageMessage of page) {
        const incoming = { ...pageMessage, channelId: roomId };
        const index = indexById.get(incoming.id);
        const stored = index === undefined ? undefined : messages[index];
        if (index === undefined || !stored) {
          indexById.set(incoming.id, messages.push(withoutEmptyReactions(incoming)) - 1);
          changed = true;
          continue;
        }
        const merged = overwritten(stored, incoming);
        if (merged !== stored) {
          messages[index] = merged;
          changed = true;
        }
      }
      if (!changed && isSorted(messages) && messages.length <= MESSAGE_LIST_LIMIT) return state;
      return { messages: messages.sort(compareMessages).slice(-MESSAGE_LIST_LIMIT) };
    }),

  prependMessages: (roomId, page, hasMore) =>
    set((state) => {
      const known = new Set(state.messages.map(({ id }) => id));
      const added = page.filter(({ id }) => !known.has(id) && known.add(id));
      const historyLoadedAll = withEntry(state.historyLoadedAll, roomId, !hasMore);
      if (added.length === 0) {
        return historyLoadedAll === state.historyLoadedAll ? state : { historyLoadedAll };
      }
      const messages = [
        ...state.messages,
        ...added.map((message) => withoutEmptyReactions({ ...message, channelId: roomId })),
      ];
      return { messages: messages.sort(compareMessages), historyLoadedAll };
    }),

  setHistoryLoadedAll: (roomId, done) =>
    set((state) => {
      const historyLoadedAll = withEntry(state.historyLoadedAll, roomId, done);
      return historyLoadedAll === state.historyLoadedAll ? state : { historyLoadedAll };
    }),

  editMessage: (messageId, text) =>
    set((state) => {
      const index = state.messages.findIndex(({ id }) => id === messageId);
      const message = state.messages[index];
      if (!message || message.text === text) return state;
      const messages = [...state.messages];
      messages[index] = { ...message, text };
      return { messages };
    }),

  deleteMessage: (messageId) =>
    set((state) =>
      state.messages.some(({ id }) => id === messageId)
        ? { messages: state.messages.filter(({ id }) => id !== messageId) }
        : state,
    ),
});
