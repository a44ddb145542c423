// @vitest-environment node
import { menuPosition } from './menuPlacement';

describe('member menu placement', () => {
  const window = { width: 1000, height: 800 };

  it.each([
    ['at the pointer', { x: 100, y: 100 }, { left: 100, top: 100 }],
    ['210 px before the right edge at most', { x: 950, y: 100 }, { left: 790, top: 100 }],
    ['300 px above the bottom edge at most', { x: 100, y: 700 }, { left: 100, top: 500 }],
    [
      'never off a small window',
      { x: 50, y: 50 },
      { left: 0, top: 0 },
      { width: 150, height: 200 },
    ],
    [
      'high enough for a tall menu to end in the window',
      { x: 100, y: 700 },
      { left: 100, top: 200 },
      window,
      600,
    ],
    [
      'at the pointer when a tall menu fits below it',
      { x: 100, y: 100 },
      { left: 100, top: 100 },
      window,
      600,
    ],
    [
      'at the top for a menu taller than the window',
      { x: 100, y: 700 },
      { left: 100, top: 0 },
      window,
      900,
    ],
  ])('opens %s', (_case, pointer, position, size = window, menuHeight = 0) => {
    expect(menuPosition(pointer, size, undefined, menuHeight)).toEqual(position);
  });
});
