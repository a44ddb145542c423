import { useIncremental } from '../../core/widgets/useIncremental';
import type { MessageRecord } from '../../core/store/records';

/** Rows per block of the message list: a block is drawn again only when one of its rows changes. */
export const BLOCK_ROWS = 50;

/**
 * The list cut into blocks of consecutive messages, reusing the previous cut's blocks (the very
 * arrays) wherever they still stand unchanged, so that a drawn block whose messages did not
 * change keeps its identity. A new message at the end changes only the last block, older
 * messages put on top add blocks in front, and an edit changes the block that holds it.
 * A previous block is kept whole or not at all, and a short one only where it still ends the
 * list, so that appends fill the last block instead of leaving a trail of short ones.
 */
export function splitIntoBlocks(
  messages: readonly MessageRecord[],
  previous: readonly (readonly MessageRecord[])[],
  size = BLOCK_ROWS,
): MessageRecord[][] {
  const previousByFirstId = new Map(previous.map((block) => [block[0]?.id, block]));
  const standsAt = (block: readonly MessageRecord[], start: number) =>
    block.every((message, i) => messages[start + i] === message);
  const reusableAt = (start: number): MessageRecord[] | undefined => {
    const block = previousByFirstId.get(messages[start]?.id);
    if (!block || !standsAt(block, start)) return undefined;
    const end = start + block.length;
    const keepsShape = block.length === size || end === messages.length;
    return keepsShape ? (block as MessageRecord[]) : undefined;
  };

  const blocks: MessageRecord[][] = [];
  let start = 0;
  while (start < messages.length) {
    const kept = reusableAt(start);
    if (kept) {
      blocks.push(kept);
      start += kept.length;
      continue;
    }
    let end = start + 1;
    while (end < messages.length && end - start < size && !reusableAt(end)) end += 1;
    blocks.push(messages.slice(start, end));
    start = end;
  }
  return blocks;
}

/** The drawn messages in blocks, each block the same array for as long as its rows stay. */
export function useMessageBlocks(messages: readonly MessageRecord[]): MessageRecord[][] {
  return useIncremental(messages, (list, previous) =>
    splitIntoBlocks(list, previous?.result ?? []),
  );
}
