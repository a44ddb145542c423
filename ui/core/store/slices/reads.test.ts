// @vitest-environment node
import { message } from '../../testing/records';
import { createTestStore } from '../../../app/testing/testStore';
import { groupByRoom } from '../roomMessages';

const NOW = 1_700_000_000_000;

beforeEach(() => {
  vi.useFakeTimers({ now: NOW });
});

afterEach(() => {
  vi.useRealTimers();
});

describe('markRead', () => {
  it.each([
    ['no message', [], NOW],
    ['older messages', [message('m1', 'r', { timestamp: NOW - 5 })], NOW],
    [
      'its last message in the future',
      [
        message('m1', 'r', { timestamp: NOW + 9000 }),
        message('m2', 'other', { timestamp: NOW + 99999 }),
      ],
      NOW + 9000,
    ],
    [
      'messages out of time order, the last listed counting',
      [message('m1', 'r', { timestamp: NOW + 9000 }), message('m2', 'r', { timestamp: NOW + 10 })],
      NOW + 10,
    ],
  ])('reads a room with %s up to the right time', (_case, messages, readAt) => {
    const store = createTestStore();
    const send = vi.fn();
    store.setState({
      messagesByRoom: groupByRoom(messages),
      lastRead: { r: NOW + 99999 },
      sendWsMessage: send,
    });

    store.getState().markRead('r');

    expect(store.getState().lastRead).toEqual({ r: readAt });
    expect(send).toHaveBeenCalledExactlyOnceWith({
      type: 'MessageRead',
      channel_id: 'r',
      timestamp: readAt,
    });
  });

  it('changes only the store without a gateway connection', () => {
    const store = createTestStore();

    store.getState().markRead('r');

    expect(store.getState().lastRead).toEqual({ r: NOW });
  });
});

describe('updateRoomRead', () => {
  const hundredReaders = Object.fromEntries(
    Array.from({ length: 100 }, (_, i) => [`u${String(i).padStart(3, '0')}`, 500 + i]),
  );

  it.each([
    ['evicts the oldest reader', 'new', 900, 'u000'],
    ['evicts the reader just added when it is the oldest', 'new', 10, 'new'],
    ['evicts the smaller user id among equal oldest times', 'a-first', 500, 'a-first'],
    ['evicts the existing reader with the smaller id on a tie', 'zz', 500, 'u000'],
  ])('%s as the 101st reader', (_case, userId, timestamp, evicted) => {
    const store = createTestStore();
    store.setState({ roomReads: { r: hundredReaders } });

    store.getState().updateRoomRead('r', userId, timestamp);

    const readers = store.getState().roomReads.r ?? {};
    expect(Object.keys(readers)).toHaveLength(100);
    expect(readers).not.toHaveProperty(evicted);
  });

  it('keeps the later of two read times and leaves the state untouched otherwise', () => {
    const store = createTestStore();
    store.getState().updateRoomRead('r', 'u2', 50);
    store.getState().updateRoomRead('r', 'u2', 70);
    const before = store.getState();

    store.getState().updateRoomRead('r', 'u2', 60);
    store.getState().updateRoomRead('r', 'u2', Number.NaN);

    expect(store.getState()).toBe(before);
    expect(before.roomReads).toEqual({ r: { u2: 70 } });
  });
});
