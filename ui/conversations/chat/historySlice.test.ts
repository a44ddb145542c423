// @vitest-environment node
import type { MessagesReply } from '../../core/service/api/messages';
import type { WireMessage } from '../../core/service/api/wire';
import { message, allMessages } from '../../core/testing/records';
import { createTestStore } from '../../app/testing/testStore';
import { OLDER_PAGE_SIZE } from './historySlice';
import { groupByRoom } from '../../core/store/roomMessages';

const ME = { id: 'me', name: 'Al', avatar: '', avatarFrame: '', banner: '' };

function wire(id: string, fields: Partial<WireMessage> = {}): WireMessage {
  return {
    id,
    user_id: 'u2',
    name: 'Bo',
    avatar: '',
    text: `text of ${id}`,
    timestamp: 1000,
    ...fields,
  };
}

function storeAnswering(reply: MessagesReply | Error) {
  const getMessages = vi.fn(() =>
    reply instanceof Error ? Promise.reject(reply) : Promise.resolve(reply),
  );
  const store = createTestStore({ api: { getMessages } });
  store.setState({ currentUser: ME });
  return { store, getMessages };
}

describe('loadLatestHistory', () => {
  it('asks without a size or cursor and stores the page as records of the room', async () => {
    const { store, getMessages } = storeAnswering({
      messages: [
        wire('m1', { user_id: 'me', reply_to: '', reactions: {} }),
        wire('m2', { timestamp: 2000, avatar_frame: 'gold', reply_to: 'm1' }),
        { text: 'no id: not a message' } as WireMessage,
      ],
      has_more: true,
    });

    await expect(store.getState().loadLatestHistory('c1')).resolves.toBe(true);

    expect(getMessages).toHaveBeenCalledWith('c1');
    expect(allMessages(store.getState().messagesByRoom)).toEqual([
      message('m1', 'c1', { userId: 'me', isSelf: true, avatar: '' }),
      message('m2', 'c1', { timestamp: 2000, avatar: '', avatarFrame: 'gold', replyTo: 'm1' }),
    ]);
    expect(store.getState().historyLoadedAll).toEqual({ c1: false });
  });

  it('takes a reply without the more flag as the whole history', async () => {
    const { store } = storeAnswering({ messages: [wire('m1')] });

    await store.getState().loadLatestHistory('c1');

    expect(store.getState().historyLoadedAll).toEqual({ c1: true });
  });

  it('changes nothing when the service cannot be asked', async () => {
    const { store } = storeAnswering(new Error('offline'));
    store.setState({ messagesByRoom: groupByRoom([message('kept', 'c1')]) });
    const before = store.getState();
    vi.spyOn(console, 'error').mockImplementation(() => undefined);

    await expect(store.getState().loadLatestHistory('c1')).resolves.toBe(false);

    expect(store.getState()).toBe(before);
  });
});

describe('loadOlderHistory', () => {
  it("pages by the id of the room's oldest held message, 50 at a time", async () => {
    const { store, getMessages } = storeAnswering({
      messages: [wire('older', { timestamp: 10 })],
      has_more: false,
    });
    store.setState({
      messagesByRoom: groupByRoom([
        message('elsewhere', 'c2', { timestamp: 1 }),
        message('live', 'c1', { timestamp: 900 }),
        // Same time as "live": the id decides which one is older.
        message('first', 'c1', { timestamp: 900 }),
        message('newest', 'c1', { timestamp: 5000 }),
      ]),
    });

    await expect(store.getState().loadOlderHistory('c1')).resolves.toBe(true);

    expect(getMessages).toHaveBeenCalledExactlyOnceWith('c1', {
      limit: OLDER_PAGE_SIZE,
      before: 'first',
    });
    expect(allMessages(store.getState().messagesByRoom).map(({ id }) => id)).toEqual([
      'elsewhere',
      'older',
      'first',
      'live',
      'newest',
    ]);
    expect(store.getState().historyLoadedAll).toEqual({ c1: true });
  });

  it('asks nothing for a room without messages', async () => {
    const { store, getMessages } = storeAnswering({ messages: [] });

    await expect(store.getState().loadOlderHistory('c1')).resolves.toBe(true);

    expect(getMessages).not.toHaveBeenCalled();
  });
});
