import {
  defaultRangeExtractor,
  useVirtualizer,
  type Range,
  type Rect,
} from '@tanstack/react-virtual';
import { useCallback, useEffect, useRef, useState } from 'react';

/** One line of a long list: a key unique in the list and its height in pixels. */
export interface VirtualLine {
  key: string;
  size: number;
}

/**
 * Where a list keeps the size it was last shown at: a list shown again in the same place
 * draws its rows in its very first frame, instead of drawing none until it has measured its
 * box (which also costs a layout of the whole page before that frame). A wrong size is
 * corrected by that measurement within the same frame.
 */
export interface ListSizeMemory {
  rect?: Rect;
}

/**
 * Chooses which lines of a long list to draw: those in view of the scroll element and a few
 * beyond. A line that holds the keyboard focus stays drawn while it is scrolled away, so focus
 * is never lost to scrolling; the list reports focus moves through `focusChanged`.
 *
 * The lines are drawn at exactly their given sizes; a new array of lines makes the virtualizer
 * take their sizes anew.
 */
export function useVirtualLines<Scroller extends HTMLElement>(
  lines: readonly VirtualLine[],
  {
    padding = 0,
    overscan = 6,
    sizeMemory,
  }: { padding?: number; overscan?: number; sizeMemory?: ListSizeMemory } = {},
) {
  const scrollRef = useRef<Scroller>(null);
  const [focusedKey, focusChanged] = useState<string | null>(null);
  const focusedIndex =
    focusedKey === null ? -1 : lines.findIndex((line) => line.key === focusedKey);

  // The interface is not built with React's compiler, and the virtualizer only chooses which
  // lines to draw: nothing of it reaches memoised lines.
  // eslint-disable-next-line react-hooks/incompatible-library -- see above
  const virtualizer = useVirtualizer({
    count: lines.length,
    getScrollElement: () => scrollRef.current,
    getItemKey: useCallback((index: number) => lines[index]?.key ?? index, [lines]),
    estimateSize: (index) => lines[index]?.size ?? 0,
    initialRect: sizeMemory?.rect,
    paddingStart: padding,
    paddingEnd: padding,
    overscan,
    rangeExtractor: useCallback(
      (range: Range) => {
        const indexes = defaultRangeExtractor(range);
        if (focusedIndex < 0 || indexes.includes(focusedIndex)) return indexes;
        return [...indexes, focusedIndex].sort((a, b) => a - b);
      },
      [focusedIndex],
    ),
  });

  useEffect(
    () => () => {
      if (sizeMemory && virtualizer.scrollRect) sizeMemory.rect = virtualizer.scrollRect;
    },
    [sizeMemory, virtualizer],
  );

  return { scrollRef, virtualizer, focusChanged };
}
