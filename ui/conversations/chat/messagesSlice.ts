import type { MessageRecord } from '../../core/store/records';
import type { SliceCreator } from '../../core/store/slice';

export interface MessagesActions {
  /** Adds a live or sent message; a second copy of the same id changes nothing. */
  addMessage(message: MessageRecord): void;
  /** Replaces the text of the message with that id, in whatever room. */
  editMessage(messageId: string, text: string): void;
  deleteMessage(messageId: string): void;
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

export const createMessagesSlice: SliceCreator<MessagesActions> = (set) => ({
  addMessage: (message) =>
    set((state) =>
      state.messages.some(({ id }) => id === message.id)
        ? state
        : { messages: trimmed([...state.messages, message], state.activeRoom) },
    ),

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
