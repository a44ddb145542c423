// @vitest-environment node
import { message, allMessages } from '../../core/testing/records';
import { createTestStore } from '../../app/testing/testStore';
import { MESSAGE_LIST_LIMIT, OTHER_ROOMS_KEPT } from './messagesSlice';
import { groupByRoom } from '../../core/store/roomMessages';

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
    expect(allMessages(store.getState().messagesByRoom)).toEqual([message('m1', 'c1')]);
  });

  it('past the limit keeps the newest 400 of the other rooms, then every active-room message', () => {
    const store = createTestStore();
    const active = roomMessages('a', MESSAGE_LIST_LIMIT - OTHER_ROOMS_KEPT, 5000);
    // Stored out of time order: the trim sorts the other rooms by time, then id, first.
    const roomB = roomMessages('b', 200, 1000);
    const roomC = roomMessages('c', 200, 0);
    store.setState({
      activeRoom: 'a',
      messagesByRoom: groupByRoom([...roomB, ...roomC, ...active]),
    });
    const late = message('late', 'b', { timestamp: 50 });

    store.getState().addMessage(late);

    const kept = store.getState().messagesByRoom;
    expect(allMessages(kept)).toHaveLength(MESSAGE_LIST_LIMIT);
    // The oldest message of the other rooms goes; each room keeps its newest in time order.
    expect(kept).toEqual({ b: [late, ...roomB], c: roomC.slice(1), a: active });
  });

  it('past the limit leaves the list longer while the other rooms hold 400 or fewer', () => {
    const store = createTestStore();
    const messages = [...roomMessages('b', OTHER_ROOMS_KEPT), ...roomMessages('a', 400, 1000)];
    store.setState({ activeRoom: 'a', messagesByRoom: groupByRoom(messages) });

    store.getState().addMessage(message('new', 'a', { timestamp: 9999 }));

    expect(allMessages(store.getState().messagesByRoom)).toHaveLength(MESSAGE_LIST_LIMIT + 1);
    expect(allMessages(store.getState().messagesByRoom).at(-1)?.id).toBe('new');
  });
});

describe('editMessage and deleteMessage', () => {
  it('change the message with that id in whatever room', () => {
    const store = createTestStore();
    store.setState({
      activeRoom: 'c1',
      messagesByRoom: groupByRoom([message('m1', 'c1'), message('m2', 'dm_a_b')]),
    });

    store.getState().editMessage('m2', 'fixed');
    expect(allMessages(store.getState().messagesByRoom)[1]).toEqual(
      message('m2', 'dm_a_b', { text: 'fixed' }),
    );

    store.getState().deleteMessage('m1');
    expect(allMessages(store.getState().messagesByRoom).map(({ id }) => id)).toEqual(['m2']);
  });

  it.each<[string, (store: TestStore) => void]>([
    ['an edit of an unknown message', (store) => store.getState().editMessage('m9', 'x')],
    ['an edit to the same text', (store) => store.getState().editMessage('m1', 'text of m1')],
    ['a deletion of an unknown message', (store) => store.getState().deleteMessage('m9')],
  ])('%s leaves the state untouched', (_case, act) => {
    const store = createTestStore();
    store.setState({ messagesByRoom: groupByRoom([message('m1', 'c1')]) });
    const before = store.getState();
    act(store);
    expect(store.getState()).toBe(before);
  });
});

describe('mergeHistory', () => {
  it('overwrites known messages with the page, adds new ones, and sorts by time then id', () => {
    const store = createTestStore();
    const reacted = {
      '👍': { emoji: '👍', count: 1, me: false, users: [{ id: 'u3', name: 'Cy', avatar: '' }] },
    };
    store.setState({
      messagesByRoom: groupByRoom([
        message('live', 'c1', { timestamp: 5000 }),
        message('b', 'c1', { timestamp: 2000, text: 'before the edit', reactions: reacted }),
        message('other', 'c2', { timestamp: 1500 }),
      ]),
    });

    // The page comes for c1: "b" edited, reactions taken back; "a2" and "a1" share a time.
    store
      .getState()
      .mergeHistory('c1', [
        message('a2', 'elsewhere', { timestamp: 1000 }),
        message('a1', 'elsewhere', { timestamp: 1000 }),
        message('b', 'c1', { timestamp: 2000, text: 'after the edit', reactions: {} }),
      ]);

    const { messagesByRoom } = store.getState();
    const messages = allMessages(messagesByRoom);
    expect(messagesByRoom.c1?.map(({ id }) => id)).toEqual(['a1', 'a2', 'b', 'live']);
    expect(messagesByRoom.c2?.map(({ id }) => id)).toEqual(['other']);
    expect(messages.find(({ id }) => id === 'a1')?.channelId).toBe('c1');
    expect(messages.find(({ id }) => id === 'b')).toEqual(
      message('b', 'c1', { timestamp: 2000, text: 'after the edit' }),
    );
  });

  it('moves a message held in another room to the room of the page: no id is held twice', () => {
    const store = createTestStore();
    store.setState({
      messagesByRoom: groupByRoom([message('m1', 'c2'), message('m2', 'c2', { timestamp: 2000 })]),
    });

    store.getState().mergeHistory('c1', [message('m1', 'c1', { text: 'moved' })]);

    expect(store.getState().messagesByRoom).toEqual({
      c2: [message('m2', 'c2', { timestamp: 2000 })],
      c1: [message('m1', 'c1', { text: 'moved' })],
    });

    store.getState().deleteMessage('m2');
    expect(store.getState().messagesByRoom).toEqual({
      c1: [message('m1', 'c1', { text: 'moved' })],
    });
  });

  it('keeps what the page does not carry, such as reactions', () => {
    const store = createTestStore();
    const reactions = {
      '🔥': { emoji: '🔥', count: 2, me: true, users: [{ id: 'me', name: 'Al', avatar: '' }] },
    };
    store.setState({ messagesByRoom: groupByRoom([message('m1', 'c1', { reactions })]) });
    store.getState().mergeHistory('c1', [message('m1', 'c1', { text: 'edited' })]);

    expect(allMessages(store.getState().messagesByRoom)).toEqual([
      message('m1', 'c1', { text: 'edited', reactions }),
    ]);
  });

  it('leaves the state untouched when the page holds nothing new', () => {
    const store = createTestStore();
    store.setState({
      messagesByRoom: groupByRoom([message('m1', 'c1'), message('m2', 'c1', { timestamp: 2000 })]),
    });
    const before = store.getState();

    store.getState().mergeHistory('c1', [message('m2', 'c1', { timestamp: 2000, reactions: {} })]);

    expect(store.getState()).toBe(before);
  });

  it('keeps only the newest 800 messages of all rooms', () => {
    const store = createTestStore();
    store.setState({ activeRoom: 'a', messagesByRoom: groupByRoom(roomMessages('a', 790, 1000)) });

    store.getState().mergeHistory('b', roomMessages('b', 20, 0));

    const { messagesByRoom } = store.getState();
    expect(allMessages(messagesByRoom)).toHaveLength(MESSAGE_LIST_LIMIT);
    expect(messagesByRoom.b?.map(({ id }) => id)).toEqual(
      roomMessages('b', 20)
        .slice(10)
        .map(({ id }) => id),
    );
  });

  it('puts a live message that came before the room was opened after the older history', () => {
    const store = createTestStore();
    const live = message('live', 'c1', { timestamp: 9000 });
    store.getState().addMessage(live);

    store.getState().mergeHistory('c1', [...roomMessages('c1', 3, 100), live]);

    expect(allMessages(store.getState().messagesByRoom).map(({ id }) => id)).toEqual([
      'c1-0000',
      'c1-0001',
      'c1-0002',
      'live',
    ]);
  });
});

describe('prependMessages', () => {
  it('adds only unknown messages, sorts, and records whether older ones remain', () => {
    const store = createTestStore();
    const held = roomMessages('c1', 3, 100);
    store.setState({ messagesByRoom: groupByRoom(held) });
    const heldAgain = message('c1-0000', 'c1', { timestamp: 100, text: 'not taken' });

    store
      .getState()
      .prependMessages('c1', [message('old', 'x', { timestamp: 50 }), heldAgain], true);

    const state = store.getState();
    expect(allMessages(state.messagesByRoom).map(({ id }) => id)).toEqual([
      'old',
      ...held.map(({ id }) => id),
    ]);
    expect(allMessages(state.messagesByRoom)[0]?.channelId).toBe('c1');
    expect(allMessages(state.messagesByRoom)[1]).toBe(held[0]);
    expect(state.historyLoadedAll).toEqual({ c1: false });

    store.getState().prependMessages('c1', [], false);
    expect(store.getState().historyLoadedAll).toEqual({ c1: true });
  });

  it('never trims, even far past the limit', () => {
    const store = createTestStore();
    store.setState({ messagesByRoom: groupByRoom(roomMessages('c1', MESSAGE_LIST_LIMIT, 1000)) });

    store.getState().prependMessages('c1', roomMessages('old', 50, 0), true);

    expect(allMessages(store.getState().messagesByRoom)).toHaveLength(MESSAGE_LIST_LIMIT + 50);
  });
});
