// @vitest-environment node
import type { PinnedRecord } from '../../core/store/records';
import { createTestStore } from '../../core/testing/testStore';
import { MAX_PINS_PER_CHANNEL } from './pinsSlice';

function pin(id: string): PinnedRecord {
  return {
    id,
    userId: 'u2',
    name: 'Bo',
    avatar: '',
    avatarFrame: '',
    text: `text of ${id}`,
    timestamp: 1000,
    channelId: 'c1',
    pinnedAt: 2000,
  };
}

describe('pinMessage', () => {
  it('puts the newest pin first and keeps 50 per channel', () => {
    const store = createTestStore();
    for (let i = 1; i <= MAX_PINS_PER_CHANNEL + 1; i += 1)
      store.getState().pinMessage('c1', pin(`m${i}`));

    const pins = store.getState().pinnedMessages.c1 ?? [];
    expect(pins).toHaveLength(MAX_PINS_PER_CHANNEL);
    expect(pins[0]?.id).toBe('m51');
    expect(pins.at(-1)?.id).toBe('m2');
  });

  it('ignores a message pinned already', () => {
    const store = createTestStore();
    store.getState().pinMessage('c1', pin('m1'));
    const before = store.getState();
    store.getState().pinMessage('c1', { ...pin('m1'), pinnedAt: 3000 });
    expect(store.getState()).toBe(before);
  });
});

describe('unpinMessage', () => {
  it('removes the pin and keeps the channel’s empty list', () => {
    const store = createTestStore();
    store.getState().pinMessage('c1', pin('m1'));
    store.getState().unpinMessage('c1', 'm1');
    expect(store.getState().pinnedMessages).toEqual({ c1: [] });
  });

  it.each([
    ['c1', 'm9'],
    ['c9', 'm1'],
  ])('leaves the state untouched for a pin that is not there (%s, %s)', (channelId, messageId) => {
    const store = createTestStore();
    store.getState().pinMessage('c1', pin('m1'));
    const before = store.getState();
    store.getState().unpinMessage(channelId, messageId);
    expect(store.getState()).toBe(before);
  });
});
