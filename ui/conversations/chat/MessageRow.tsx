import { memo, type MouseEvent } from 'react';
import type { MessageRecord } from '../../core/store/records';
import { Avatar } from '../../core/widgets/avatar/Avatar';
import { ProfileHoverTrigger } from '../presence/ProfileHoverCard';
import { ReactionRow } from '../reactions/ReactionRow';
import { useHoverState } from '../reactions/useHoverState';
import type { ChatLookups } from './chatLookups';
import { FormattedText } from './FormattedText';
import { formatMessageTime } from './messageLayout';

export interface MessageRowProps {
  message: MessageRecord;
  groupStart: boolean;
  groupEnd: boolean;
  /** A message sent while the panel was open: it fades in as it arrives. */
  arriving: boolean;
  /** The message is being edited in the composer: it is drawn dimmed. */
  beingEdited: boolean;
  /** The message is being answered: its reply button stays shown. */
  isReplyTarget: boolean;
  /** The author's name by the display rule, and its colour when the rule gives one. */
  authorName: string;
  authorColor: string | undefined;
  pinned: boolean;
  /** An own message someone else has read. */
  read: boolean;
  /** A reply's head: who was answered (null for a message that answers none)... */
  replyLabel: string | null;
  /** ...the start of what they wrote, or "…" when that message is not loaded. */
  replyExcerpt: string;
  replyLoaded: boolean;
  lookups: ChatLookups;
  onJump(messageId: string): void;
  onAuthorMenu(message: MessageRecord, event: MouseEvent): void;
  /** Makes the message the composer's reply target. */
  onReply(message: MessageRecord): void;
  /** This message's reaction picker is the panel's open one. */
  reactionPickerOpen: boolean;
  onToggleReactionPicker(messageId: string): void;
  onCloseReactionPicker(): void;
}

/** One message: a bubble on the right for the user's own, on the left beside an avatar for others'. */
export const MessageRow = memo(function MessageRow({
  message,
  groupStart,
  groupEnd,
  arriving,
  beingEdited,
  isReplyTarget,
  authorName,
  authorColor,
  pinned,
  read,
  replyLabel,
  replyExcerpt,
  replyLoaded,
  lookups,
  onJump,
  onAuthorMenu,
  onReply,
  reactionPickerOpen,
  onToggleReactionPicker,
  onCloseReactionPicker,
}: MessageRowProps) {
  const hover = useHoverState();
  const own = message.isSelf;
  const openAuthor = () => lookups.openProfile(message.userId);
  const author = {
    id: message.userId,
    name: authorName,
    avatar: message.avatar,
    avatarFrame: message.avatarFrame,
  };
  const classes = ['chat-message', own ? 'chat-message--own' : 'chat-message--other'];
  if (groupStart) classes.push('chat-message--group-start');
  if (arriving) classes.push('chat-message--arriving');
  if (beingEdited) classes.push('chat-message--editing');
  if (isReplyTarget) classes.push('chat-message--reply-target');

  return (
    <li
      className={classes.join(' ')}
      data-message-id={message.id}
      onContextMenu={(event) => onAuthorMenu(message, event)}
      {...hover.handlers}
    >
      {!own && (
        <div className="chat-message__avatar">
          {groupEnd && (
            <ProfileHoverTrigger user={author}>
              <Avatar
                src={message.avatar}
                name={authorName}
                size={32}
                frame={message.avatarFrame}
                onClick={openAuthor}
              />
            </ProfileHoverTrigger>
          )}
        </div>
      )}
      <div className="chat-message__body">
        {!own && groupStart && (
          <div className="chat-message__head">
            <ProfileHoverTrigger user={author}>
              <button
                type="button"
                className="chat-message__author"
                style={{ color: authorColor }}
                onClick={openAuthor}
              >
                {authorName}
              </button>
            </ProfileHoverTrigger>
            {pinned && (
              <span className="chat-message__pin" title="Закреплено" aria-label="Закреплено">
                📌
              </span>
            )}
          </div>
        )}
        <div className="chat-message__bubble">
          {replyLabel !== null && (
            <button
              type="button"
              className="chat-message__reply"
              title={replyLoaded ? `В ответ на ${replyLabel}` : 'Ответ на сообщение'}
              onClick={() => onJump(message.replyTo)}
            >
              <span className="chat-message__reply-label">{replyLabel}</span>
              <span className="chat-message__reply-excerpt">{replyExcerpt}</span>
            </button>
          )}
          <span className="chat-message__text">
            <FormattedText text={message.text} lookups={lookups} />
            <span className="chat-message__meta-spacer" aria-hidden="true" />
          </span>
          <span className="chat-message__meta">
            <time>{formatMessageTime(message.timestamp)}</time>
            {own && (
              <span
                className={
                  read ? 'chat-message__ticks chat-message__ticks--read' : 'chat-message__ticks'
                }
                aria-label={read ? 'Прочитано' : 'Отправлено'}
              >
                {read ? '✓✓' : '✓'}
              </span>
            )}
          </span>
        </div>
        <ReactionRow
          message={message}
          lookups={lookups}
          actionsShown={hover.active || isReplyTarget}
          pickerOpen={reactionPickerOpen}
          onTogglePicker={onToggleReactionPicker}
          onClosePicker={onCloseReactionPicker}
          onReply={onReply}
        />
      </div>
    </li>
  );
});
