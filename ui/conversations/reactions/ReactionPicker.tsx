import { useLayoutEffect, useRef, useState, type RefObject } from 'react';
import { createPortal } from 'react-dom';
import { EmojiPicker, type EmojiPickerPlacement } from '../emoji/EmojiPicker';
import { reactionPickerPlacement } from './pickerPlacement';
import './ReactionPicker.css';

export interface ReactionPickerProps {
  /** The reaction row the picker belongs to. */
  rowRef: RefObject<HTMLElement | null>;
  /** The button that opens and closes the picker. */
  toggleRef: RefObject<HTMLElement | null>;
  onSelect(emoji: string): void;
  onClose(): void;
}

/**
 * The emoji picker of a reaction row. It floats above the page, so that the scrolling message
 * list cannot cut it off, and follows its row while the list scrolls.
 */
export function ReactionPicker({ rowRef, toggleRef, onSelect, onClose }: ReactionPickerProps) {
  const frameRef = useRef<HTMLDivElement>(null);
  const [rowBox, setRowBox] = useState<DOMRect | null>(null);
  const [placement, setPlacement] = useState<EmojiPickerPlacement>('above-end');

  useLayoutEffect(() => {
    const follow = (event?: Event) => {
      // The picker's own lists scroll too; only a move of the row matters.
      if (event && frameRef.current?.contains(event.target as Node)) return;
      if (rowRef.current) setRowBox(rowRef.current.getBoundingClientRect());
    };
    follow();
    window.addEventListener('scroll', follow, true);
    window.addEventListener('resize', follow);
    return () => {
      window.removeEventListener('scroll', follow, true);
      window.removeEventListener('resize', follow);
    };
  }, [rowRef]);

  useLayoutEffect(() => {
    const picker = frameRef.current?.firstElementChild;
    if (!rowBox || !picker) return;
    const { width, height } = picker.getBoundingClientRect();
    const viewport = { width: window.innerWidth, height: window.innerHeight };
    setPlacement(reactionPickerPlacement(rowBox, { width, height }, viewport));
  }, [rowBox]);

  return createPortal(
    <div
      ref={frameRef}
      className="reaction-picker-frame"
      style={
        rowBox
          ? { top: rowBox.top, left: rowBox.left, width: rowBox.width, height: rowBox.height }
          : { visibility: 'hidden' }
      }
    >
      <EmojiPicker
        title="Реакция"
        placement={placement}
        anchorRef={toggleRef}
        onSelect={onSelect}
        onClose={onClose}
      />
    </div>,
    document.body,
  );
}
