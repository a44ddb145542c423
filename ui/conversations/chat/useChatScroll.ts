import { useCallback, useLayoutEffect, useRef } from 'react';
import type { MessageRecord } from '../../core/store/records';

/** Closer than this to the bottom, the view follows new messages. */
export const STICK_TO_BOTTOM_PX = 120;
/** Closer than this to the top, the next older page is loaded. */
export const LOAD_OLDER_AT_TOP_PX = 40;

interface SeenList {
  roomId: string | null;
  firstId: string | null;
  lastId: string | null;
  /** Content height at the last change of the list. */
  height: number;
}

/**
 * The scroll rules of a message list: a reader at the bottom follows the conversation, a
 * reader who scrolled up stays where they are, older messages put on top keep the messages
 * in view in place, and scrolling near the top asks for older ones.
 */
export function useChatScroll(
  roomId: string,
  messages: readonly MessageRecord[],
  onNearTop: () => void,
) {
  const scrollerRef = useRef<HTMLDivElement>(null);
  const stickToBottom = useRef(true);
  const seen = useRef<SeenList>({ roomId: null, firstId: null, lastId: null, height: 0 });

  const onScroll = useCallback(() => {
    const scroller = scrollerRef.current;
    if (!scroller) return;
    const fromBottom = scroller.scrollHeight - scroller.scrollTop - scroller.clientHeight;
    stickToBottom.current = fromBottom < STICK_TO_BOTTOM_PX;
    if (scroller.scrollTop < LOAD_OLDER_AT_TOP_PX) onNearTop();
  }, [onNearTop]);

  useLayoutEffect(() => {
    const scroller = scrollerRef.current;
    if (!scroller) return;
    const last = seen.current;
    if (last.roomId !== roomId) {
      seen.current = { roomId, firstId: null, lastId: null, height: 0 };
      stickToBottom.current = true;
      scroller.scrollTop = scroller.scrollHeight;
      return;
    }
    const first = messages[0];
    const newest = messages.at(-1);
    if (!first || !newest) return;
    const previousHeight = last.height;
    last.height = scroller.scrollHeight;
    if (first.id !== last.firstId && last.firstId !== null && previousHeight > 0) {
      scroller.scrollTop += last.height - previousHeight;
    }
    last.firstId = first.id;
    if (newest.id !== last.lastId) {
      if (stickToBottom.current) scroller.scrollTop = scroller.scrollHeight;
      last.lastId = newest.id;
    }
  }, [roomId, messages]);

  return { scrollerRef, onScroll };
}
