import { Reply, SmilePlus } from 'lucide-react';
import { useRef } from 'react';
import type { MessageRecord, ReactionEntry } from '../../core/store/records';
import { useAppStoreApi } from '../../core/store/storeContext';
import { shownNameOf, type ChatLookups } from '../chat/chatLookups';
import { ReactionPicker } from './ReactionPicker';
import './ReactionRow.css';

export interface ReactionRowProps {
  message: MessageRecord;
  lookups: ChatLookups;
  /** The pointer is over the message (or the focus is in it): its actions show. */
  actionsShown: boolean;
  /** This message's reaction picker is the panel's open one. */
  pickerOpen: boolean;
  onTogglePicker(messageId: string): void;
  onClosePicker(): void;
  onReply(message: MessageRecord): void;
}

/** Who reacted, as the chip's tooltip names them; the emoji itself when nobody is listed. */
function reactorsOf(entry: ReactionEntry, lookups: ChatLookups): string {
  const names = entry.users.map((user) => shownNameOf(lookups, user.id, user.name));
  return names.length > 0 ? names.join(', ') : entry.emoji;
}

/**
 * Under a message: its reactions as chips that toggle the user's own, then the reply and
 * add-reaction buttons while the message is pointed at. A message without reactions draws
 * nothing until then.
 */
export function ReactionRow({
  message,
  lookups,
  actionsShown,
  pickerOpen,
  onTogglePicker,
  onClosePicker,
  onReply,
}: ReactionRowProps) {
  // Read at the click, not subscribed to: a long room draws hundreds of rows.
  const store = useAppStoreApi();
  const rowRef = useRef<HTMLDivElement>(null);
  const addButtonRef = useRef<HTMLButtonElement>(null);
  const entries = message.reactions ? Object.values(message.reactions) : [];
  const showActions = actionsShown || pickerOpen;
  if (entries.length === 0 && !showActions) return null;

  const toggleReaction = (emoji: string) => void store.getState().toggleReaction(message.id, emoji);
  const chooseEmoji = (emoji: string) => {
    toggleReaction(emoji);
    onClosePicker();
  };

  return (
    // Without chips the buttons float over the gap below the bubble, so pointing at a message
    // never moves the messages under it.
    <div
      ref={rowRef}
      className={entries.length > 0 ? 'reaction-row' : 'reaction-row reaction-row--floating'}
    >
      {entries.map((entry) => (
        <button
          key={entry.emoji}
          type="button"
          className={entry.me ? 'reaction-chip reaction-chip--mine' : 'reaction-chip'}
          aria-pressed={entry.me}
          title={reactorsOf(entry, lookups)}
          onClick={() => toggleReaction(entry.emoji)}
        >
          <span className="reaction-chip__emoji">{entry.emoji}</span>
          <span className="reaction-chip__count">{entry.count}</span>
        </button>
      ))}
      {showActions && (
        <>
          <button
            type="button"
            className="reaction-row__action"
            title="Ответить"
            onClick={() => onReply(message)}
          >
            <Reply size={14} aria-hidden="true" />
            Ответить
          </button>
          <button
            ref={addButtonRef}
            type="button"
            className="reaction-row__action reaction-row__add"
            title="Добавить реакцию"
            aria-label="Добавить реакцию"
            aria-expanded={pickerOpen}
            onClick={() => onTogglePicker(message.id)}
          >
            <SmilePlus size={16} aria-hidden="true" />
          </button>
        </>
      )}
      {pickerOpen && (
        <ReactionPicker
          rowRef={rowRef}
          toggleRef={addButtonRef}
          onSelect={chooseEmoji}
          onClose={onClosePicker}
        />
      )}
    </div>
  );
}
