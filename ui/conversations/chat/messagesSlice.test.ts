// @vitest-environment node
import { message } from '../../core/testing/records';
import { createTestStore } from '../../core/testing/testStore';
import { MESSAGE_LIST_LIMIT, OTHER_ROOMS_KEPT } from './messagesSlice';

type TestStore = ReturnType<typeof createTestStore>;

/** `count` messages of a room, one per millisecond from `from`, ids prefixed by the room. */
function roomMessages(roomId: string, count: number, from = 0) {
  return Array.from({ length: count }, (_, i) =>
    message(`${roomId}-${String(i).padStart(4, '0')}`, roomId, { timestamp: from + i }),
  );
}

describe('addMessage', () => {
  it('appends a new message and ignores a second copy of the same id', () => {
    const store = createTestStore();
    store.getState().addMessage(message('m1', 'c1'));
    const before = store.getState();

    store.getState().addMessage(message('m1', 'c1', { text: 'another copy' }));

    expect(store.getState()).toBe(before);
    expect(store.getState().messages).toEqual([message('m1', 'c1')]);
  });

  it('past the limit keeps the newest 400 of the other rooms, then every active-room message', () => {
    const store = createTestStore();
    const active = roomMessages('a', MESSAGE_LIST_LIMIT - OTHER_ROOMS_KEPT, 5000);
    // Stored out of time order: the trim sorts the other rooms by time, then id, first.
    const roomB = roomMessages('b', 200, 1000);
    const roomC = roomMessages('c', 200, 0);
    store.setState({ activeRoom: 'a', messages: [...roomB, ...roomC, ...active] });
    const late = message('late', 'b', { timestamp: 50 });

    store.getState().addMessage(late);

    const kept = store.getState().messages;
    expect(kept).toHaveLength(MESSAGE_LIST_LIMIT);
    // The oldest message of the other rooms goes; "c-0050" and "late" share a time.
    expect(kept.slice(0, OTHER_ROOMS_KEPT)).toEqual([
      ...roomC.slice(1, 51),
      late,
      ...roomC.slice(51),
      ...roomB,
    ]);
    expect(kept.slice(OTHER_ROOMS_KEPT)).toEqual(active);
  });

  it('past the limit leaves the list longer while the other rooms hold 400 or fewer', () => {
    const store = createTestStore();
    const messages = [...roomMessages('b', OTHER_ROOMS_KEPT), ...roomMessages('a', 400, 1000)];
    store.setState({ activeRoom: 'a', messages });

    store.getState().addMessage(message('new', 'a', { timestamp: 9999 }));

    expect(store.getState().messages).toHaveLength(MESSAGE_LIST_LIMIT + 1);
    expect(store.getState().messages.at(-1)?.id).toBe('new');
  });
});

describe('editMessage and deleteMessage', () => {
  it('change the message with that id in whatever room', () => {
    const store = createTestStore();
    store.setState({ activeRoom: 'c1', messages: [message('m1', 'c1'), message('m2', 'dm_a_b')] });

    store.getState().editMessage('m2', 'fixed');
    expect(store.getState().messages[1]).toEqual(message('m2', 'dm_a_b', { text: 'fixed' }));

    store.getState().deleteMessage('m1');
    expect(store.getState().messages.map(({ id }) => id)).toEqual(['m2']);
  });

  it.each<[string, (store: TestStore) => void]>([
    ['an edit of an unknown message', (store) => store.getState().editMessage('m9', 'x')],
    ['an edit to the same text', (store) => store.getState().editMessage('m1', 'text of m1')],
    ['a deletion of an unknown message', (store) => store.getState().deleteMessage('m9')],
  ])('%s leaves the state untouched', (_case, act) => {
    const store = createTestStore();
    store.setState({ messages: [message('m1', 'c1')] });
    const before = store.getState();
    act(store);
    expect(store.getState()).toBe(before);
  });
});
