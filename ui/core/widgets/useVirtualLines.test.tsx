import { act, render, screen } from '@testing-library/react';
import {
  lineKeyProps,
  useVirtualLines,
  type ListSizeMemory,
  type VirtualLine,
} from './useVirtualLines';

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

/** Lines drawn as rows of buttons, in the first list or, by `inSecond`, a second one. */
function FocusList({
  lines,
  inSecond = () => false,
}: {
  lines: VirtualLine[];
  inSecond?: (key: string) => boolean;
}) {
  const { scrollRef, virtualizer, focusChanged } = useVirtualLines<HTMLDivElement>(lines);
  const drawn = virtualizer.getVirtualItems().flatMap(({ index }) => lines[index] ?? []);
  const row = (line: VirtualLine) =>
    line.focusable === false ? (
      <li key={line.key}>{line.key}</li>
    ) : (
      <li
        key={line.key}
        {...lineKeyProps(line.key)}
        onFocus={() => focusChanged(line.key)}
        onBlur={() => focusChanged(null)}
      >
        <button type="button">{line.key}</button>
      </li>
    );
  return (
    <div ref={scrollRef}>
      <ul>{drawn.filter((line) => !inSecond(line.key)).map(row)}</ul>
      <ul>{drawn.filter((line) => inSecond(line.key)).map(row)}</ul>
    </div>
  );
}

const line = (key: string, focusable?: false) => ({ key, size: 40, focusable });

describe('the keyboard focus when its line goes', () => {
  it.each([
    { case: 'a line between others to the next', focused: 'b', keys: ['a', 'b', 'c'], heir: 'c' },
    { case: 'the last line to the one before', focused: 'c', keys: ['a', 'b', 'c'], heir: 'b' },
    {
      case: 'a line before a heading to the line past it',
      focused: 'a',
      keys: ['a', 'h', 'b'],
      heir: 'b',
    },
    { case: 'the only line to nothing', focused: 'a', keys: ['a'], heir: null },
  ])('passes on from $case', ({ focused, keys, heir }) => {
    const before = keys.map((key) => line(key, key === 'h' ? false : undefined));
    const view = render(<FocusList lines={before} />);
    act(() => screen.getByRole('button', { name: focused }).focus());

    view.rerender(<FocusList lines={before.filter(({ key }) => key !== focused)} />);

    expect(document.activeElement).toBe(
      heir === null ? document.body : screen.getByRole('button', { name: heir }),
    );
  });

  it('stays with a line drawn anew in another place', () => {
    const lines = [line('a'), line('b'), line('c')];
    const view = render(<FocusList lines={lines} />);
    act(() => screen.getByRole('button', { name: 'b' }).focus());

    view.rerender(<FocusList lines={[...lines]} inSecond={(key) => key === 'b'} />);

    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'b' }));
  });

  it('is left where the user moved it', () => {
    const lines = [line('a'), line('b')];
    const view = render(
      <>
        <FocusList lines={lines} />
        <input aria-label="elsewhere" />
      </>,
    );
    act(() => screen.getByRole('button', { name: 'a' }).focus());
    act(() => screen.getByRole('textbox', { name: 'elsewhere' }).focus());

    view.rerender(
      <>
        <FocusList lines={[line('b')]} />
        <input aria-label="elsewhere" />
      </>,
    );

    expect(document.activeElement).toBe(screen.getByRole('textbox', { name: 'elsewhere' }));
  });
});
