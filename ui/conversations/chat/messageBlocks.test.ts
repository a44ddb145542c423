import { describe, expect, it } from 'vitest';
import { message } from '../../core/testing/records';
import { splitIntoBlocks } from './messageBlocks';

const SIZE = 4;
const list = (from: number, to: number) =>
  Array.from({ length: to - from }, (_, i) => message(`m${from + i}`, 'room'));
const ids = (blocks: { id: string }[][]) => blocks.map((block) => block.map(({ id }) => id));

describe('splitIntoBlocks', () => {
  it('cuts a first list into full blocks and a short last one', () => {
    expect(ids(splitIntoBlocks(list(0, 10), [], SIZE))).toEqual([
      ['m0', 'm1', 'm2', 'm3'],
      ['m4', 'm5', 'm6', 'm7'],
      ['m8', 'm9'],
    ]);
  });

  it.each([
    {
      change: 'a message added at the end fills the short last block only',
      next: (old: ReturnType<typeof list>) => [...old, ...list(10, 11)],
      kept: [0, 1],
      expected: [['m8', 'm9', 'm10']],
    },
    {
      change: 'older messages put on top add blocks in front',
      next: (old: ReturnType<typeof list>) => [...list(-5, 0), ...old],
      kept: [0, 1, 2],
      expected: [['m-5', 'm-4', 'm-3', 'm-2'], ['m-1']],
    },
    {
      change: 'an edited message changes the block that holds it',
      next: (old: ReturnType<typeof list>) =>
        old.map((held) => (held.id === 'm5' ? { ...held, text: 'edited' } : held)),
      kept: [0, 2],
      expected: [['m4', 'm5', 'm6', 'm7']],
    },
    {
      change: 'a deleted message changes the block that held it',
      next: (old: ReturnType<typeof list>) => old.filter(({ id }) => id !== 'm1'),
      kept: [1, 2],
      expected: [['m0', 'm2', 'm3']],
    },
  ])('$change; the other blocks stay the same arrays', ({ next, kept, expected }) => {
    const old = list(0, 10);
    const before = splitIntoBlocks(old, [], SIZE);
    const after = splitIntoBlocks(next(old), before, SIZE);
    const reused = kept.map((index) => before[index]);
    expect(after.filter((block) => reused.includes(block))).toEqual(reused);
    expect(ids(after.filter((block) => !before.includes(block)))).toEqual(expected);
    expect(after.flat()).toEqual(next(old));
  });
});
