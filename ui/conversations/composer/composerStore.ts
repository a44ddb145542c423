import { createStore, type StoreApi } from 'zustand/vanilla';
import type { MessageRecord } from '../../core/store/records';
import type { ChatHost } from './chatHost';
import {
  MAX_MESSAGE_LENGTH,
  completeMention,
  mentionQueryOf,
  typingSignalDue,
  type MentionPrefix,
  type MentionQuery,
} from './composerText';

/** What one chat panel's composer holds; none of it outlives the panel. */
export interface ComposerState {
  /** The room the panel shows. */
  roomId: string;
  text: string;
  /** The own message being edited. */
  editingId: string | null;
  /** The message being answered. */
  replyTarget: MessageRecord | null;
  mentionQuery: MentionQuery | null;
  emojiPickerOpen: boolean;
  /** The message whose reaction picker is open; a panel shows at most one. */
  reactionPickerFor: string | null;
  /** When typing was last signalled; 0 after a send, so the next keystroke signals at once. */
  lastTypingSignal: number;
}

export interface ComposerActions {
  /** The user changed the input's text. */
  changeText(text: string): void;
  /** Replaces the word being completed with the chosen name, and signals typing at once. */
  completeMention(prefix: MentionPrefix, name: string): void;
  /** Sends, or saves the edit; the composer empties only when the host took it. */
  submit(host: ChatHost): void;
  /** Answers the message; an edit in progress ends, the typed text stays. */
  startReply(message: MessageRecord): void;
  clearReply(): void;
  /** Puts an own message's text into the input to edit it; a reply target stays. */
  startEdit(message: MessageRecord): void;
  /** Ends the edit and empties the input. */
  cancelEdit(): void;
  toggleEmojiPicker(): void;
  closeEmojiPicker(): void;
  /** Adds the emoji at the end of the text and closes the picker. */
  insertEmoji(emoji: string): void;
  /** Opens the message's reaction picker, closing any other; closes it when it is open. */
  toggleReactionPicker(messageId: string): void;
  closeReactionPicker(): void;
  /** Closes every picker the panel shows. */
  closePickers(): void;
  /** The panel shows that room; when it is another one, pickers close and the reply target goes. */
  showRoom(roomId: string): void;
}

export type ComposerStore = ComposerState & ComposerActions;
export type ComposerStoreApi = StoreApi<ComposerStore>;

export interface ComposerDeps {
  /** Tells the room that the user is typing; false when it could not be told. */
  sendTyping(roomId: string): boolean;
  now(): number;
}

/** Programmatic changes keep to the input's limit as typing does: a longer text is refused. */
function fits(text: string): boolean {
  return text.length <= MAX_MESSAGE_LENGTH;
}

/** A composer for a panel that opens on the given room. */
export function createComposerStore(
  roomId: string,
  { sendTyping, now }: ComposerDeps,
): ComposerStoreApi {
  return createStore<ComposerStore>()((set, get) => {
    const signalTyping = () => {
      if (sendTyping(get().roomId)) set({ lastTypingSignal: now() });
    };

    return {
      roomId,
      text: '',
      editingId: null,
      replyTarget: null,
      mentionQuery: null,
      emojiPickerOpen: false,
      reactionPickerFor: null,
      lastTypingSignal: 0,

      changeText(text) {
        set({ text, mentionQuery: mentionQueryOf(text) });
        if (typingSignalDue(text, get().lastTypingSignal, now())) signalTyping();
      },

      completeMention(prefix, name) {
        const text = completeMention(get().text, prefix, name);
        if (!fits(text)) return;
        set({ text, mentionQuery: null });
        signalTyping();
      },

      submit(host) {
        const { text, editingId, replyTarget } = get();
        const trimmed = text.trim();
        if (!trimmed) return;
        const sent =
          editingId !== null && host.edit
            ? host.edit(editingId, trimmed)
            : host.send(trimmed, replyTarget?.id);
        // What could not go out stays in the input, to be sent again.
        if (!sent) return;
        get().closePickers();
        set({
          text: '',
          editingId: null,
          replyTarget: null,
          mentionQuery: null,
          lastTypingSignal: 0,
        });
      },

      startReply: (message) => set({ replyTarget: message, editingId: null }),
      clearReply: () => set({ replyTarget: null }),

      startEdit: (message) =>
        set({ editingId: message.id, text: message.text, mentionQuery: null }),
      cancelEdit: () => set({ editingId: null, text: '', mentionQuery: null }),

      toggleEmojiPicker: () =>
        set(({ emojiPickerOpen }) => ({ emojiPickerOpen: !emojiPickerOpen })),
      closeEmojiPicker: () => set({ emojiPickerOpen: false }),

      insertEmoji(emoji) {
        const text = get().text + emoji;
        if (fits(text)) set({ text, mentionQuery: mentionQueryOf(text) });
        get().closeEmojiPicker();
      },

      // The one place where the panel's pickers close: on a send and on a change of room.
      toggleReactionPicker: (messageId) =>
        set(({ reactionPickerFor }) => ({
          reactionPickerFor: reactionPickerFor === messageId ? null : messageId,
        })),
      closeReactionPicker: () => set({ reactionPickerFor: null }),

      closePickers: () => set({ emojiPickerOpen: false, reactionPickerFor: null }),

      showRoom(next) {
        if (next === get().roomId) return;
        get().closePickers();
        set({ roomId: next, replyTarget: null });
      },
    };
  });
}
