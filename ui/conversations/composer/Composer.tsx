import { SendHorizontal, Smile } from 'lucide-react';
import { useEffect, useMemo, useRef, type FormEvent, type KeyboardEvent } from 'react';
import { selectActiveMembers } from '../../core/members/activeMembers';
import { selectActiveChannels } from '../../core/store/selectors';
import { useAppState } from '../../core/store/storeContext';
import type { ChatLookups } from '../chat/chatLookups';
import { EmojiPicker } from '../emoji/EmojiPicker';
import type { ChatHost } from './chatHost';
import { EditBanner, ReplyBanner } from './ComposerBanners';
import { MAX_MESSAGE_LENGTH, type MentionQuery } from './composerText';
import type { ComposerStoreApi } from './composerStore';
import { MentionSuggestions } from './MentionSuggestions';
import { prefixOf, suggestionsFor, type Suggestion } from './suggestions';
import { TypingIndicator } from './TypingIndicator';
import { useComposerState } from './useComposer';
import './Composer.css';

export interface ComposerProps {
  composer: ComposerStoreApi;
  host: ChatHost;
  roomId: string;
  /** False where the user's rank is below the channel's write requirement. */
  mayWrite: boolean;
  lookups: ChatLookups;
}

/** Members for "@" and channels for "#" of the active server; in direct messages only the user. */
function useSuggestions(query: MentionQuery | null): Suggestion[] {
  // Members are read only while a suggestion is asked for: otherwise every presence change on
  // a large server would redraw the composer.
  const members = useAppState((state) => (query ? selectActiveMembers(state) : null));
  const channels = useAppState(selectActiveChannels);
  const me = useAppState((state) => state.currentUser);
  return useMemo(
    () => (query && members ? suggestionsFor(query, { members, channels, me }) : []),
    [query, members, channels, me],
  );
}

function placeholderFor(mayWrite: boolean, editing: boolean): string {
  if (!mayWrite) return 'Чтение...';
  return editing ? 'Отредактируйте текст...' : 'Написать...';
}

/**
 * The bottom strip of a chat panel: who is typing, the reply and edit banners, and one line
 * to write in with mention suggestions, an emoji picker and a send button.
 */
export function Composer({ composer, host, roomId, mayWrite, lookups }: ComposerProps) {
  const text = useComposerState(composer, (state) => state.text);
  const editingId = useComposerState(composer, (state) => state.editingId);
  const replyTarget = useComposerState(composer, (state) => state.replyTarget);
  const mentionQuery = useComposerState(composer, (state) => state.mentionQuery);
  const emojiPickerOpen = useComposerState(composer, (state) => state.emojiPickerOpen);
  const suggestions = useSuggestions(mentionQuery);
  const actions = composer.getState();
  const inputRef = useRef<HTMLInputElement>(null);
  const emojiButtonRef = useRef<HTMLButtonElement>(null);
  const editing = editingId !== null;

  // Choosing to answer or to edit puts the user straight into the input.
  useEffect(() => {
    if (editingId !== null || replyTarget !== null) inputRef.current?.focus();
  }, [editingId, replyTarget]);

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (mayWrite) actions.submit(host);
  };

  const cancelOnEscape = (event: KeyboardEvent) => {
    if (event.key !== 'Escape') return;
    if (editing) actions.cancelEdit();
    else if (replyTarget) actions.clearReply();
  };

  const pick = (suggestion: Suggestion) =>
    actions.completeMention(prefixOf(suggestion), suggestion.name);

  return (
    <div className="composer">
      <TypingIndicator roomId={roomId} lookups={lookups} />
      {replyTarget && <ReplyBanner target={replyTarget} onClose={actions.clearReply} />}
      {editing && <EditBanner onClose={actions.cancelEdit} />}
      {!mayWrite && <p className="composer__notice">У вас нет права писать в этом канале</p>}
      <form className="composer__form" onSubmit={submit}>
        {suggestions.length > 0 && <MentionSuggestions suggestions={suggestions} onPick={pick} />}
        {emojiPickerOpen && (
          <EmojiPicker
            placement="above-end"
            anchorRef={emojiButtonRef}
            onSelect={actions.insertEmoji}
            onClose={actions.closeEmojiPicker}
          />
        )}
        <input
          ref={inputRef}
          className="composer__field"
          value={text}
          maxLength={MAX_MESSAGE_LENGTH}
          placeholder={placeholderFor(mayWrite, editing)}
          aria-label="Сообщение"
          disabled={!mayWrite}
          onChange={(event) => actions.changeText(event.target.value)}
          onKeyDown={cancelOnEscape}
        />
        <button
          ref={emojiButtonRef}
          type="button"
          className="composer__icon-button"
          aria-label="Эмодзи"
          title="Эмодзи"
          aria-expanded={emojiPickerOpen}
          disabled={!mayWrite}
          onClick={actions.toggleEmojiPicker}
        >
          <Smile size={20} aria-hidden="true" />
        </button>
        {mayWrite && text.trim() && (
          <button type="submit" className="composer__send" aria-label="Отправить">
            <SendHorizontal size={16} aria-hidden="true" />
          </button>
        )}
      </form>
    </div>
  );
}
