import { memo, type MouseEvent } from 'react';
import type { MessageRecord } from '../../core/store/records';
import { authorOf, shownNameOf, type ChatLookups } from './chatLookups';
import { groupEdges, replySnippet } from './messageLayout';
import { MessageRow } from './MessageRow';

const UNLOADED_REPLY = '…';

/** What every row of the list is drawn with; one object while none of it changes. */
export interface MessageRowContext {
  lookups: ChatLookups;
  /** Messages of any room by id, for the replies' heads; null while no drawn message answers. */
  byId: ReadonlyMap<string, MessageRecord> | null;
  pinnedIds: ReadonlySet<string>;
  /** Own messages sent up to then have been read by someone else. */
  readUpTo: number;
  /** Messages after this time arrive with a short animation; the history does not. */
  openedAt: number;
  editingId: string | null;
  replyTargetId: string | undefined;
  reactionPickerFor: string | null;
  onJump(messageId: string): void;
  onAuthorMenu(message: MessageRecord, event: MouseEvent): void;
  onReply(message: MessageRecord): void;
  onToggleReactionPicker(messageId: string): void;
  onCloseReactionPicker(): void;
}

export interface MessageBlockProps {
  messages: readonly MessageRecord[];
  /** The authors of the messages just before and just after the block, for the groups' edges. */
  previousAuthor: string | undefined;
  nextAuthor: string | undefined;
  context: MessageRowContext;
}

/** Who a reply answers: the author by the display rule, else the stored name, else "Ответ". */
function replyLabelOf(answered: MessageRecord | undefined, lookups: ChatLookups): string {
  return (answered && shownNameOf(lookups, answered.userId, answered.name)) || 'Ответ';
}

/**
 * A run of consecutive message rows. The block is drawn again only when its messages, its
 * neighbours' authors or the shared context change, so a new message at the end of a long
 * room draws the last block and leaves the others alone.
 */
export const MessageBlock = memo(function MessageBlock({
  messages,
  previousAuthor,
  nextAuthor,
  context,
}: MessageBlockProps) {
  const { lookups, byId } = context;
  return messages.map((message, i) => {
    const edges = groupEdges(
      message.userId,
      i === 0 ? previousAuthor : messages[i - 1]?.userId,
      i === messages.length - 1 ? nextAuthor : messages[i + 1]?.userId,
    );
    const author = authorOf(message, lookups);
    const answered = message.replyTo ? byId?.get(message.replyTo) : undefined;
    return (
      <MessageRow
        key={message.id}
        message={message}
        groupStart={edges.start}
        groupEnd={edges.end}
        arriving={message.timestamp > context.openedAt}
        beingEdited={message.id === context.editingId}
        isReplyTarget={message.id === context.replyTargetId}
        authorName={author.name}
        authorColor={author.color}
        pinned={context.pinnedIds.has(message.id)}
        read={message.isSelf && context.readUpTo >= message.timestamp}
        replyLabel={message.replyTo ? replyLabelOf(answered, lookups) : null}
        replyExcerpt={answered ? replySnippet(answered.text) : UNLOADED_REPLY}
        replyLoaded={answered !== undefined}
        lookups={lookups}
        onJump={context.onJump}
        onAuthorMenu={context.onAuthorMenu}
        onReply={context.onReply}
        reactionPickerOpen={context.reactionPickerFor === message.id}
        onToggleReactionPicker={context.onToggleReactionPicker}
        onCloseReactionPicker={context.onCloseReactionPicker}
      />
    );
  });
});
