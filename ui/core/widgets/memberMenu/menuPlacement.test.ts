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
  ])('opens %s', (_case, pointer, position, size = window) => {
    expect(menuPosition(pointer, size)).toEqual(position);
  });
});
