import { useEffect, useMemo, useState } from 'react';
import type { MessageRecord } from '../../core/store/records';

/** Rows drawn when a room opens: more than any window shows at once. */
export const FIRST_DRAWN_ROWS = 60;
/** Older rows put on top per frame until the room is drawn whole. */
export const ROWS_PER_FRAME = 100;
/** New rows added below per frame: a flood of live messages is drawn over a few frames. */
export const NEW_ROWS_PER_FRAME = 60;

/** Position of the message with that id, searched from the end where new rows are. */
function lastIndexOfId(messages: readonly MessageRecord[], id: string): number {
  for (let i = messages.length - 1; i >= 0; i -= 1) if (messages[i]?.id === id) return i;
  return -1;
}

/**
 * The messages to draw. A long room opens with its newest messages only; the older ones are
 * put on top a chunk per frame, where the scroll rules keep the view in place, so the room
 * shows at once and no frame takes long. Messages that come later are drawn below, at most
 * {@link NEW_ROWS_PER_FRAME} more per frame, so that a flood of them does not make one frame
 * lay out hundreds of rows.
 */
export function useProgressiveRows(messages: MessageRecord[]): MessageRecord[] {
  const [oldestDrawnId, setOldestDrawnId] = useState<string | null>(
    () => messages.at(-FIRST_DRAWN_ROWS)?.id ?? null,
  );
  // The newest row drawn as of the last frame; null while the room had no messages.
  const [newestDrawnId, setNewestDrawnId] = useState<string | null>(
    () => messages.at(-1)?.id ?? null,
  );
  // A message that is gone (deleted, trimmed) leaves nothing to wait for.
  const drawFrom =
    oldestDrawnId === null
      ? 0
      : Math.max(
          0,
          messages.findIndex(({ id }) => id === oldestDrawnId),
        );
  const newestIndex = newestDrawnId === null ? -1 : lastIndexOfId(messages, newestDrawnId);
  const drawTo =
    newestDrawnId !== null && newestIndex < 0
      ? messages.length
      : Math.min(messages.length, newestIndex + 1 + NEW_ROWS_PER_FRAME);
  const newestDrawn = messages[drawTo - 1]?.id ?? null;

  useEffect(() => {
    if (drawFrom === 0) return;
    const frame = requestAnimationFrame(() =>
      setOldestDrawnId(messages[drawFrom - ROWS_PER_FRAME]?.id ?? null),
    );
    return () => cancelAnimationFrame(frame);
  }, [messages, drawFrom]);

  useEffect(() => {
    if (newestDrawn === newestDrawnId) return;
    const frame = requestAnimationFrame(() => setNewestDrawnId(newestDrawn));
    return () => cancelAnimationFrame(frame);
  }, [newestDrawn, newestDrawnId]);

  return useMemo(
    () =>
      drawFrom === 0 && drawTo === messages.length ? messages : messages.slice(drawFrom, drawTo),
    [messages, drawFrom, drawTo],
  );
}
