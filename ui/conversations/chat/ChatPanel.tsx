import { useCallback, useEffect, useMemo, useState, type MouseEvent } from 'react';
import { useShallow } from 'zustand/react/shallow';
import {
  MemberContextMenu,
  type MemberContextMenuProps,
} from '../../core/widgets/memberMenu/MemberContextMenu';
import type { MessageRecord } from '../../core/store/records';
import { selectActiveChannels } from '../../core/store/selectors';
import { isDirectRoom } from '../../core/store/roomIds';
import { ownEntry } from '../../core/store/stateChanges';
import { useAppState, useAppStoreApi } from '../../core/store/storeContext';
import { Spinner } from '../../core/widgets/Spinner';
import type { ChatHost } from '../composer/chatHost';
import { Composer } from '../composer/Composer';
import { messageMenuActions } from '../composer/messageActions';
import { useComposerState, useComposerStore } from '../composer/useComposer';
import { writeAccessIn } from '../composer/writeAccess';
import { PinnedPanel } from '../reactions/PinnedPanel';
import { mayPin } from '../reactions/pinRules';
import { usePinnedMessagesFetch } from '../reactions/usePinnedMessagesFetch';
import {
  authorOf,
  createChatLookups,
  createChatMembersSelector,
  type ChatLookups,
} from './chatLookups';
import { useMessageBlocks } from './messageBlocks';
import { MessageBlock, type MessageRowContext } from './MessageBlock';
import { latestReadByOthers } from './messageLayout';
import { useChatScroll } from './useChatScroll';
import { useProgressiveRows } from './useProgressiveRows';
import { useRoomHistory } from './useRoomHistory';
import { useRoomMessages } from './useRoomMessages';
import './ChatPanel.css';

export interface ChatPanelProps {
  roomId: string;
  /** How the room's messages, edits and deletions leave the client. */
  host: ChatHost;
  /** The panel fills the main area; otherwise it is a side column. */
  fullWidth?: boolean;
}

/** Lookups over the active server's members and channels; the same object while they stay. */
function useActiveServerLookups(): ChatLookups {
  const selectMembers = useMemo(() => createChatMembersSelector(), []);
  const members = useAppState(selectMembers);
  const channels = useAppState(selectActiveChannels);
  const openProfile = useAppState((state) => state.setViewProfileId);
  const openChannel = useAppState((state) => state.setActiveRoom);
  return useMemo(
    () => createChatLookups(members, channels, { openProfile, openChannel }),
    [members, channels, openProfile, openChannel],
  );
}

/** How long a row glows after a jump to it. */
export const JUMP_HIGHLIGHT_MS = 1400;

/** The row briefly glows, peaking at a third of the time, so the eye finds it after a jump. */
function highlight(row: HTMLElement) {
  const glow = getComputedStyle(row).getPropertyValue('--jump-highlight').trim();
  row.animate?.(
    [
      { backgroundColor: 'transparent' },
      { backgroundColor: glow, offset: 0.35 },
      { backgroundColor: 'transparent' },
    ],
    { duration: JUMP_HIGHLIGHT_MS, easing: 'ease-out' },
  );
}

/**
 * The message timeline of one room: its history page by page, live messages as they come,
 * grouped by author, with the composer below.
 */
export function ChatPanel({ roomId, host, fullWidth = true }: ChatPanelProps) {
  const store = useAppStoreApi();
  const { room: messages, all } = useRoomMessages(roomId);
  const drawn = useProgressiveRows(messages);
  const history = useRoomHistory(roomId);
  usePinnedMessagesFetch(roomId);
  const { scrollerRef, onScroll } = useChatScroll(roomId, drawn, history.loadOlder);
  const lookups = useActiveServerLookups();
  const userId = useAppState((state) => state.currentUser?.id);
  // The server whose member entries (moderation, roles, own appearance) the author menu offers.
  const serverId = useAppState((state) => (isDirectRoom(roomId) ? null : state.activeServerId));
  const readers = useAppState((state) => ownEntry(state.roomReads, roomId));
  const pins = useAppState((state) => ownEntry(state.pinnedMessages, roomId));
  const [menu, setMenu] = useState<Omit<MemberContextMenuProps, 'onClose'> | null>(null);
  const composer = useComposerStore(roomId);
  const editingId = useComposerState(composer, (state) => state.editingId);
  const replyTargetId = useComposerState(composer, (state) => state.replyTarget?.id);
  const reactionPickerFor = useComposerState(composer, (state) => state.reactionPickerFor);
  const pinAllowed = useAppState((state) => mayPin(state, roomId));
  const access = useAppState(useShallow((state) => writeAccessIn(state, roomId)));
  const { startReply, startEdit, toggleReactionPicker, closeReactionPicker } = composer.getState();
  // Messages sent after the panel opened arrive with a short animation; the history does not.
  const [openedAt] = useState(() => Date.now());

  useEffect(() => {
    store.getState().markRead(roomId);
  }, [store, roomId, userId]);

  const pinnedIds = useMemo(() => new Set(pins?.map(({ id }) => id)), [pins]);
  const byId = useMemo(
    () =>
      messages.some(({ replyTo }) => replyTo)
        ? new Map(
            Object.values(all).flatMap((list) => list.map((message) => [message.id, message])),
          )
        : null,
    [messages, all],
  );
  const readUpTo = latestReadByOthers(readers, userId);

  const jumpTo = useCallback(
    (messageId: string) => {
      const rows = scrollerRef.current?.querySelectorAll<HTMLElement>('[data-message-id]') ?? [];
      const row = Array.from(rows).find((candidate) => candidate.dataset.messageId === messageId);
      if (!row) return;
      row.scrollIntoView({ block: 'center', behavior: 'smooth' });
      highlight(row);
    },
    [scrollerRef],
  );

  const openAuthorMenu = useCallback(
    (message: MessageRecord, event: MouseEvent) => {
      event.preventDefault();
      setMenu({
        user: {
          id: message.userId,
          name: authorOf(message, lookups).name,
          avatar: message.avatar,
          avatarFrame: message.avatarFrame,
        },
        isSelf: message.isSelf,
        pointer: { x: event.clientX, y: event.clientY },
        pin: pinAllowed
          ? {
              pinned: pinnedIds.has(message.id),
              onToggle: () => void store.getState().togglePinned(roomId, message),
            }
          : undefined,
        ...messageMenuActions(message, host, access.mayModerate, startEdit),
        server: serverId
          ? {
              id: serverId,
              targetRank: lookups.member(message.userId)?.role ?? 'member',
              moderation: access.mayModerate,
            }
          : undefined,
      });
    },
    [lookups, host, access.mayModerate, startEdit, pinAllowed, pinnedIds, store, roomId, serverId],
  );
  const closeMenu = useCallback(() => setMenu(null), []);

  const blocks = useMessageBlocks(drawn);
  // Rows not drawn yet on either side still continue or end the drawn rows' author groups.
  const drawnFrom = drawn[0] ? messages.indexOf(drawn[0]) : 0;
  const beforeDrawn = messages[drawnFrom - 1]?.userId;
  const afterDrawn = messages[drawnFrom + drawn.length]?.userId;
  const rowContext = useMemo<MessageRowContext>(
    () => ({
      lookups,
      byId,
      pinnedIds,
      readUpTo,
      openedAt,
      editingId,
      replyTargetId,
      reactionPickerFor,
      onJump: jumpTo,
      onAuthorMenu: openAuthorMenu,
      onReply: startReply,
      onToggleReactionPicker: toggleReactionPicker,
      onCloseReactionPicker: closeReactionPicker,
    }),
    [
      lookups,
      byId,
      pinnedIds,
      readUpTo,
      openedAt,
      editingId,
      replyTargetId,
      reactionPickerFor,
      jumpTo,
      openAuthorMenu,
      startReply,
      toggleReactionPicker,
      closeReactionPicker,
    ],
  );

  const showOlderButton = messages.length > 0 && !history.complete;
  return (
    <section className={fullWidth ? 'chat-panel chat-panel--full' : 'chat-panel'} aria-label="Чат">
      <header className="chat-panel__header">
        <span className="chat-panel__title">Чат</span>
        {messages.length > 0 && (
          <span className="chat-panel__count">{messages.length} сообщений</span>
        )}
      </header>
      <PinnedPanel roomId={roomId} lookups={lookups} onJump={jumpTo} />
      <div className="chat-panel__scroller" ref={scrollerRef} onScroll={onScroll}>
        <div className="chat-panel__older">
          {history.olderPage === 'loading' ? (
            <span className="chat-panel__loading">
              <Spinner label="Загрузка истории" />
              Загрузка истории...
            </span>
          ) : (
            showOlderButton && (
              <button
                type="button"
                className="chat-panel__older-button"
                onClick={history.loadOlder}
              >
                Загрузить раньше
              </button>
            )
          )}
        </div>
        {history.olderPage === 'failed' && (
          <p className="chat-panel__older-failed">
            Не удалось загрузить более ранние сообщения{' '}
            <button type="button" className="chat-panel__retry-link" onClick={history.loadOlder}>
              Повторить
            </button>
          </p>
        )}
        {history.firstPageFailed && (
          <div className="chat-panel__banner" role="alert">
            Не удалось загрузить историю сообщений
            <button type="button" onClick={history.retryFirstPage}>
              Повторить
            </button>
          </div>
        )}
        {messages.length === 0 && !history.firstPageFailed && (
          <div className="chat-panel__empty">
            <p className="chat-panel__empty-title">Пока нет сообщений в этом канале</p>
            <p className="chat-panel__empty-hint">Напишите первым!</p>
          </div>
        )}
        <ol className="chat-panel__messages">
          {blocks.map((block, i) => (
            <MessageBlock
              key={block[0]?.id}
              messages={block}
              previousAuthor={i === 0 ? beforeDrawn : blocks[i - 1]?.at(-1)?.userId}
              nextAuthor={i === blocks.length - 1 ? afterDrawn : blocks[i + 1]?.[0]?.userId}
              context={rowContext}
            />
          ))}
        </ol>
      </div>
      <Composer
        composer={composer}
        host={host}
        roomId={roomId}
        mayWrite={access.mayWrite}
        lookups={lookups}
      />
      {menu && <MemberContextMenu {...menu} onClose={closeMenu} />}
    </section>
  );
}
