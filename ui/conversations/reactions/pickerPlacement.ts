import type { EmojiPickerPlacement } from '../emoji/EmojiPicker';

export interface Box {
  top: number;
  bottom: number;
  left: number;
  right: number;
}

/** Space kept between the picker and its row, and between the picker and the window's edge. */
export const PICKER_GAP = 6;

/**
 * Where the reaction picker opens beside its row: above it and lined up with its right edge,
 * unless the window leaves too little room there; then below it, or lined up with its left edge.
 */
export function reactionPickerPlacement(
  row: Box,
  picker: { width: number; height: number },
  viewport: { width: number; height: number },
): EmojiPickerPlacement {
  const roomAbove = row.top - PICKER_GAP;
  const roomBelow = viewport.height - row.bottom - PICKER_GAP;
  const above = roomAbove >= picker.height || roomAbove >= roomBelow;
  const end = row.right - picker.width >= 0 || row.left + picker.width > viewport.width;
  return `${above ? 'above' : 'below'}-${end ? 'end' : 'start'}`;
}
