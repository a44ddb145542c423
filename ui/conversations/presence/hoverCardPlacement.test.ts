// @vitest-environment node
import { hoverCardPosition } from './hoverCardPlacement';

const box = (left: number, top: number, size = 32) => ({
  left,
  top,
  right: left + size,
  bottom: top + size,
});

describe('hoverCardPosition', () => {
  const window = { width: 1200, height: 800 };

  it.each([
    ['right of the trigger, level with its top', box(100, 100), { left: 144, top: 100 }],
    ['left of a trigger near the right edge', box(1000, 100), { left: 728, top: 100 }],
    ['ending level with a trigger near the bottom', box(100, 700), { left: 144, top: 542 }],
    ['flipped both ways in the bottom right corner', box(1150, 760), { left: 878, top: 602 }],
    ['kept inside when flipping left overshoots', box(200, 100, 900), { left: 4, top: 100 }],
  ])('%s', (_case, trigger, position) => {
    expect(hoverCardPosition(trigger, window)).toEqual(position);
  });

  it('keeps the near edges clear in a window too small for both rules', () => {
    expect(hoverCardPosition(box(20, 20), { width: 200, height: 150 })).toEqual({
      left: 4,
      top: 4,
    });
  });
});
