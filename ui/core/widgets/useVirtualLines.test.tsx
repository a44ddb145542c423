import { render } from '@testing-library/react';
import { useVirtualLines, type ListSizeMemory } from './useVirtualLines';

const lines = Array.from({ length: 100 }, (_, i) => ({ key: `l${i}`, size: 40 }));

/** A list that notes how many lines each of its renders drew. */
function List({ memory, drawn }: { memory?: ListSizeMemory; drawn: number[] }) {
  const { scrollRef, virtualizer } = useVirtualLines<HTMLDivElement>(lines, {
    sizeMemory: memory,
  });
  drawn.push(virtualizer.getVirtualItems().length);
  return <div ref={scrollRef} />;
}

// jsdom lays nothing out: the list's box is given a window's height, as a browser would.
beforeEach(() => {
  vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockReturnValue(400);
  vi.spyOn(HTMLElement.prototype, 'clientWidth', 'get').mockReturnValue(240);
});

afterEach(() => {
  vi.restoreAllMocks();
});

describe('a list shown again at its kept size', () => {
  it('draws its rows in its first render, where a list never shown first measures', () => {
    const memory: ListSizeMemory = {};
    const first: number[] = [];
    const again: number[] = [];

    render(<List memory={memory} drawn={first} />).unmount();
    render(<List memory={memory} drawn={again} />);

    expect(first[0]).toBe(0);
    expect(first.at(-1)).toBeGreaterThan(0);
    expect(memory.rect).toEqual({ width: 240, height: 400 });
    expect(again[0]).toBe(first.at(-1));
  });
});
