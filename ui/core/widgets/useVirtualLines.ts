import {
  defaultRangeExtractor,
  useVirtualizer,
  type Range,
  type Rect,
} from '@tanstack/react-virtual';
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';

/** One line of a long list: a key unique in the list and its height in pixels. */
export interface VirtualLine {
  key: string;
  size: number;
  /** False for a line that holds nothing to focus, such as a heading. */
  focusable?: boolean;
}

const LINE_KEY_ATTRIBUTE = 'data-line-key';
const FOCUSABLE = 'button, a[href], input, select, textarea, [tabindex]';

/**
 * Props that mark the element drawing a line with the line's key, so that the list can hand
 * the keyboard focus on to it.
 */
export const lineKeyProps = (key: string) => ({ [LINE_KEY_ATTRIBUTE]: key });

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
 * is never lost to scrolling; the list reports focus moves through `focusChanged`. When the
 * focused line is removed from the list, focus passes to the line that takes its place (or
 * the last one), and a line drawn anew elsewhere keeps it; each line's element must carry
 * `lineKeyProps` for that.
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
  /** Where the focused line stood when last drawn. */
  const focusedPlace = useRef(-1);
  /** The line focus is to pass to once it is drawn. */
  const focusHeir = useRef<string | null>(null);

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

  useLayoutEffect(() => {
    if (focusedKey === null) return;
    if (focusedIndex >= 0) focusedPlace.current = focusedIndex;
    if (document.activeElement !== null && document.activeElement !== document.body) return;
    // The focused line's element was taken out, and the focus with it: the line was removed,
    // or drawn anew in another place.
    const heir =
      focusedIndex >= 0 ? lines[focusedIndex] : focusableLineNear(lines, focusedPlace.current);
    focusHeir.current = heir?.key ?? null;
    focusChanged(focusHeir.current);
  }, [lines, focusedKey, focusedIndex]);

  useLayoutEffect(() => {
    const heir = focusHeir.current;
    if (heir === null) return;
    const drawn = [...(scrollRef.current?.querySelectorAll(`[${LINE_KEY_ATTRIBUTE}]`) ?? [])].find(
      (element) => element.getAttribute(LINE_KEY_ATTRIBUTE) === heir,
    );
    if (!drawn) return;
    focusHeir.current = null;
    const target = drawn.matches(FOCUSABLE) ? drawn : drawn.querySelector(FOCUSABLE);
    if (target instanceof HTMLElement) target.focus();
  });

  useEffect(
    () => () => {
      if (sizeMemory && virtualizer.scrollRect) sizeMemory.rect = virtualizer.scrollRect;
    },
    [sizeMemory, virtualizer],
  );

  return { scrollRef, virtualizer, focusChanged };
}

/** The first focusable line from `place` on, else the last one before it. */
function focusableLineNear(lines: readonly VirtualLine[], place: number) {
  const at = Math.min(Math.max(place, 0), lines.length);
  const focusable = (line: VirtualLine) => line.focusable !== false;
  return lines.slice(at).find(focusable) ?? lines.slice(0, at).reverse().find(focusable);
}
