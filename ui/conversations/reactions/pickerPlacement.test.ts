// @vitest-environment node
import { reactionPickerPlacement } from './pickerPlacement';

const picker = { width: 320, height: 360 };
const row = (top: number, left: number, right: number) => ({ top, bottom: top + 30, left, right });

describe('reactionPickerPlacement', () => {
  it.each([
    ['room above, a wide row', row(500, 100, 700), 800, 'above-end'],
    ['near the window’s top', row(100, 100, 700), 800, 'below-end'],
    ['too little room either way, more above', row(300, 100, 700), 600, 'above-end'],
    ['a narrow row at the left edge', row(500, 60, 200), 800, 'above-start'],
    ['a narrow row too near the right edge to start there', row(500, 1000, 1150), 800, 'above-end'],
  ])('%s', (_case, box, windowHeight, placement) => {
    const viewport = { width: 1200, height: windowHeight };
    expect(reactionPickerPlacement(box, picker, viewport)).toBe(placement);
  });
});
