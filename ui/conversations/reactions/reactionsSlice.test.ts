// @vitest-environment node
import { RequestError } from '../../core/service/requestError';
import type { ReactionEntry } from '../../core/store/records';
import { message, allMessages } from '../../core/testing/records';
import { createTestStore } from '../../app/testing/testStore';
import { MAX_LISTED_REACTORS } from '../../core/service/api/wireMapping';
import { groupByRoom } from '../../core/store/roomMessages';

const ME = { id: 'me', name: 'Al', avatar: '', avatarFrame: '', banner: '' };

function reactor(n: number) {
  return { id: `u${n}`, name: `User ${n}`, avatar: '' };
}

function storeWithReactions(reactions?: Record<string, ReactionEntry>) {
  const store = createTestStore();
  store.setState({
    currentUser: ME,
    messagesByRoom: groupByRoom([
      message('m0', 'c1'),
      message('m1', 'c1', reactions ? { reactions } : {}),
    ]),
  });
  return store;
}

const reactionsOf = (store: ReturnType<typeof createTestStore>) =>
  allMessages(store.getState().messagesByRoom)[1]?.reactions;

/** User n's reaction with the emoji to the message "m1", as the gateway announces it. */
function added(n: number, emoji = '👍') {
  return { message_id: 'm1', emoji, user_id: `u${n}`, name: `User ${n}`, avatar: '' };
}

describe('applyReactionAdded', () => {
  it('starts an entry, marks the user’s own, and keeps emoji in the order they came', () => {
    const store = storeWithReactions();
    store.getState().applyReactionAdded(added(1, '🔥'));
    store.getState().applyReactionAdded({ ...added(1), user_id: 'me', name: 'Al' });

    expect(reactionsOf(store)).toEqual({
      '🔥': { emoji: '🔥', count: 1, me: false, users: [reactor(1)] },
      '👍': { emoji: '👍', count: 1, me: true, users: [{ id: 'me', name: 'Al', avatar: '' }] },
    });
    expect(Object.keys(reactionsOf(store) ?? {})).toEqual(['🔥', '👍']);
  });

  it('counts a user already listed once: an echo of the own reaction changes nothing', () => {
    const store = storeWithReactions({
      '👍': { emoji: '👍', count: 1, me: true, users: [{ id: 'me', name: 'Al', avatar: '' }] },
    });
    const before = store.getState();
    store
      .getState()
      .applyReactionAdded({ message_id: 'm1', emoji: '👍', user_id: 'me', name: 'Al', avatar: '' });
    store.getState().applyReactionAdded({ ...added(1), message_id: 'unknown' });
    expect(store.getState()).toBe(before);
  });

  it('lists at most 25 reactors while the count goes on', () => {
    const users = Array.from({ length: MAX_LISTED_REACTORS }, (_, i) => reactor(i + 1));
    const store = storeWithReactions({ '👍': { emoji: '👍', count: 25, me: false, users } });

    store.getState().applyReactionAdded(added(26));

    expect(reactionsOf(store)?.['👍']).toEqual({
      emoji: '👍',
      count: 26,
      me: false,
      users: [...users.slice(1), reactor(26)],
    });
  });
});

describe('applyReactionRemoved', () => {
  const three: ReactionEntry = {
    emoji: '👍',
    count: 3,
    me: true,
    users: [reactor(1), { id: 'me', name: 'Al', avatar: '' }, reactor(2)],
  };

  it('takes the user’s reaction back and clears the own mark', () => {
    const store = storeWithReactions({ '👍': three });
    store.getState().applyReactionRemoved({ message_id: 'm1', emoji: '👍', user_id: 'me' });
    expect(reactionsOf(store)?.['👍']).toEqual({
      emoji: '👍',
      count: 2,
      me: false,
      users: [reactor(1), reactor(2)],
    });
  });

  it('removes the chip, and the empty reaction map, with the last listed reactor', () => {
    const store = storeWithReactions({
      '👍': { emoji: '👍', count: 1, me: false, users: [reactor(1)] },
    });
    store.getState().applyReactionRemoved({ message_id: 'm1', emoji: '👍', user_id: 'u1' });
    expect(allMessages(store.getState().messagesByRoom)[1]).toEqual(message('m1', 'c1'));
  });

  it('lowers a count larger than its list by one', () => {
    const users = Array.from({ length: MAX_LISTED_REACTORS }, (_, i) => reactor(i + 1));
    const store = storeWithReactions({
      '👍': { emoji: '👍', count: 30, me: true, users },
    });
    store.getState().applyReactionRemoved({ message_id: 'm1', emoji: '👍', user_id: 'u1' });
    store.getState().applyReactionRemoved({ message_id: 'm1', emoji: '👍', user_id: 'me' });
    expect(reactionsOf(store)?.['👍']).toMatchObject({ count: 28, me: false });
    expect(reactionsOf(store)?.['👍']?.users).toHaveLength(MAX_LISTED_REACTORS - 1);
  });

  it.each([
    ['an emoji nobody used', { message_id: 'm1', emoji: '🎉', user_id: 'u1' }],
    ['a user who is not listed', { message_id: 'm1', emoji: '👍', user_id: 'u9' }],
    ['a message that is not loaded', { message_id: 'm9', emoji: '👍', user_id: 'u1' }],
    [
      'an emoji named like an object member',
      { message_id: 'm1', emoji: 'toString', user_id: 'u1' },
    ],
  ])('leaves the state untouched for %s', (_case, removal) => {
    const store = storeWithReactions({ '👍': three });
    const before = store.getState();
    store.getState().applyReactionRemoved(removal);
    expect(store.getState()).toBe(before);
  });
});

describe('toggleReaction', () => {
  const mine: ReactionEntry = {
    emoji: '👍',
    count: 3,
    me: true,
    users: [reactor(1), { id: 'me', name: 'Al', avatar: '' }, reactor(2)],
  };

  function storeWithService(removeReaction = vi.fn(), addReaction = vi.fn()) {
    const store = createTestStore({ api: { removeReaction, addReaction } });
    store.setState({
      currentUser: ME,
      messagesByRoom: groupByRoom([message('m1', 'c1', { reactions: { '👍': mine } })]),
    });
    const entry = () => allMessages(store.getState().messagesByRoom)[0]?.reactions?.['👍'];
    return { store, entry, removeReaction, addReaction };
  }

  it.each([
    ['no reason', new Error('Failed to fetch'), 'Не удалось изменить реакцию'],
    ['the service’s reason', new RequestError('Сообщение не найдено', 404), 'Сообщение не найдено'],
  ])(
    'takes the own reaction back at once and puts it back when the service refuses (%s)',
    async (_case, failure, toast) => {
      let refuse!: (error: Error) => void;
      const removal = new Promise<never>((_resolve, reject) => (refuse = reject));
      const { store, entry, removeReaction } = storeWithService(vi.fn(() => removal));

      const toggled = store.getState().toggleReaction('m1', '👍');
      expect(entry()).toMatchObject({ count: 2, me: false });
      expect(removeReaction).toHaveBeenCalledWith('m1', '👍');

      refuse(failure);
      await toggled;
      expect(entry()).toMatchObject({ count: 3, me: true });
      expect(store.getState().toasts).toEqual([
        expect.objectContaining({ text: toast, type: 'error' }),
      ]);
    },
  );

  it('adds the reaction as the user, and the service’s echo of it changes nothing', async () => {
    const { store, addReaction } = storeWithService(
      vi.fn(),
      vi.fn(() => Promise.resolve({})),
    );
    await store.getState().toggleReaction('m1', '🔥');

    expect(addReaction).toHaveBeenCalledWith('m1', '🔥');
    expect(allMessages(store.getState().messagesByRoom)[0]?.reactions?.['🔥']).toEqual({
      emoji: '🔥',
      count: 1,
      me: true,
      users: [{ id: 'me', name: 'Al', avatar: '' }],
    });
    const before = store.getState();
    store
      .getState()
      .applyReactionAdded({ message_id: 'm1', emoji: '🔥', user_id: 'me', name: 'Al', avatar: '' });
    expect(store.getState()).toBe(before);
  });

  it('does nothing without a signed-in user', async () => {
    const { store, removeReaction, addReaction } = storeWithService();
    store.setState({ currentUser: null });
    const before = store.getState();
    await store.getState().toggleReaction('m1', '👍');
    expect(store.getState()).toBe(before);
    expect(removeReaction).not.toHaveBeenCalled();
    expect(addReaction).not.toHaveBeenCalled();
  });
});
