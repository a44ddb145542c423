import { useEffect, useMemo, useState } from 'react';
import type { MessageRecord } from '../../core/store/records';

/** Rows drawn when a room opens: more than any window shows at once. */
export const FIRST_DRAWN_ROWS = 60;
/** Older rows put on top per frame until the room is drawn whole. */
export const ROWS_PER_FRAME = 100;

/**
 * The messages to draw. A long room opens with its newest messages only; the older ones are
 * put on top a chunk per frame, where the scroll rules keep the view in place, so the room
 * shows at once and no frame takes long. Messages that come later are all drawn.
 */
export function useProgressiveRows(messages: MessageRecord[]): MessageRecord[] {
  const [oldestDrawnId, setOldestDrawnId] = useState<string | null>(
    () => messages.at(-FIRST_DRAWN_ROWS)?.id ?? null,
  );
  // A message that is gone (deleted, trimmed) leaves nothing to wait for.
  const drawFrom =
    oldestDrawnId === null
      ? 0
      : Math.max(
          0,
          messages.findIndex(({ id }) => id === oldestDrawnId),
        );

  useEffect(() => {
    if (drawFrom === 0) return;
    const frame = requestAnimationFrame(() =>
      setOldestDrawnId(messages[drawFrom - ROWS_PER_FRAME]?.id ?? null),
    );
    return () => cancelAnimationFrame(frame);
  }, [messages, drawFrom]);

  return useMemo(
    () => (drawFrom === 0 ? messages : messages.slice(drawFrom)),
    [messages, drawFrom],
  );
}
