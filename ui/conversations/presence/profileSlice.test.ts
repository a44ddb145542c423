// @vitest-environment node
import type { AppState } from '../../core/store/state';
import type { UserReply } from '../../core/service/api/accounts';
import { message } from '../../core/testing/records';
import { createTestStore } from '../../app/testing/testStore';
import { groupByRoom } from '../../core/store/roomMessages';

const bo = { id: 'u2', name: 'Bo', avatar: 'bo.png', avatarFrame: 'gold' };
const cy = { id: 'u3', name: 'Cy', avatar: 'cy.png', avatarFrame: '' };

function member(person: typeof bo) {
  return {
    ...person,
    serverNick: '',
    nickColor: '',
    roleColor: '',
    roles: [],
    status: 'online' as const,
    activity: '',
    customStatus: '',
    timeoutUntil: 0,
  };
}

/** Bo appears everywhere a user can appear; Cy only as a friend. */
function storeKnowingBo() {
  const store = createTestStore();
  const state: Partial<AppState> = {
    currentUser: { ...bo, banner: '' },
    friendProfiles: [bo, cy],
    friendRequests: [bo],
    usersInRoom: [bo],
    serverMembers: { s1: [member(cy)], s2: [member(bo)] },
    globalVoiceStates: { u2: { roomId: 'v1', name: 'Bo', avatar: 'bo.png', frame: 'gold' } },
    messagesByRoom: groupByRoom([
      message('m1', 'c1', { userId: 'u2', name: 'Bo', avatar: 'bo.png' }),
    ]),
  };
  store.setState(state);
  return store;
}

describe('applyUserProfileChange', () => {
  it('renames the user everywhere they appear, but not in messages', () => {
    const store = storeKnowingBo();
    const before = store.getState();

    store
      .getState()
      .applyUserProfileChange('u2', { name: 'Bob', avatar: 'bob.png', avatarFrame: '' });

    const bob = { id: 'u2', name: 'Bob', avatar: 'bob.png', avatarFrame: '' };
    const after = store.getState();
    expect(after.currentUser).toEqual({ ...bob, banner: '' });
    expect(after.friendProfiles).toEqual([bob, cy]);
    expect(after.friendRequests).toEqual([bob]);
    expect(after.usersInRoom).toEqual([bob]);
    expect(after.serverMembers).toEqual({ s1: [member(cy)], s2: [member(bob)] });
    expect(after.serverMembers.s1).toBe(before.serverMembers.s1);
    expect(after.globalVoiceStates).toEqual({
      u2: { roomId: 'v1', name: 'Bob', avatar: 'bob.png', frame: '' },
    });
    expect(after.messagesByRoom).toBe(before.messagesByRoom);
  });

  it('keeps the name and avatar a change leaves empty, and always takes the frame', () => {
    const store = storeKnowingBo();
    store.getState().applyUserProfileChange('u2', { name: '', avatar: '', avatarFrame: 'ice' });
    expect(store.getState().friendProfiles[0]).toEqual({ ...bo, avatarFrame: 'ice' });
  });

  it.each([
    ['a user the client does not know', 'u9', { name: 'Zed' }],
    ['a change to what is already shown', 'u2', { name: 'Bo', avatarFrame: 'gold' }],
  ])('leaves the state untouched for %s', (_case, userId, change) => {
    const store = storeKnowingBo();
    const before = store.getState();
    store.getState().applyUserProfileChange(userId, change);
    expect(store.getState()).toBe(before);
  });
});

describe('updateUserProfile', () => {
  const me = { id: 'u1', name: 'Ann', avatar: 'a.png', avatarFrame: '', banner: '' };

  function storeAnswering(reply: () => Promise<UserReply>) {
    const updateUserProfile = vi.fn(reply);
    const refreshed = vi.fn(() => Promise.resolve({ friends: [] }));
    const store = createTestStore({
      api: {
        updateUserProfile,
        getFriends: refreshed,
        getFriendRequests: () => Promise.resolve({ requests: [] }),
      },
    });
    store.setState({ currentUser: me, myCustomStatus: 'обед' });
    return { store, updateUserProfile, refreshed };
  }

  it('takes the saved profile from the reply and reloads the friend lists', async () => {
    const { store, updateUserProfile, refreshed } = storeAnswering(() =>
      Promise.resolve({
        user: { id: 'u1', nickname: 'Анна', avatar: 'b.png', avatarFrame: 'ice' },
      }),
    );
    await expect(store.getState().updateUserProfile({ nickname: 'Анна' })).resolves.toBe(true);
    expect(updateUserProfile).toHaveBeenCalledWith('u1', { nickname: 'Анна' });
    expect(store.getState()).toMatchObject({
      currentUser: { id: 'u1', name: 'Анна', avatar: 'b.png', avatarFrame: 'ice', banner: '' },
      myCustomStatus: '',
    });
    expect(refreshed).toHaveBeenCalled();
  });

  it.each([
    ['a reply without the user', () => Promise.resolve({}), 'Сервер не вернул обновлённый профиль'],
    ['the service error', () => Promise.reject(new Error('Ник занят')), 'Ник занят'],
    ['the fixed text', () => Promise.reject(new Error('')), 'Не удалось обновить профиль'],
  ])('keeps the old profile and toasts %s', async (_case, reply, text) => {
    const { store } = storeAnswering(reply);
    await expect(store.getState().updateUserProfile({ banner: 'x.png' })).resolves.toBe(false);
    expect(store.getState().currentUser).toBe(me);
    expect(store.getState().toasts).toEqual([expect.objectContaining({ text, type: 'error' })]);
  });

  it('answers false without a signed-in user', async () => {
    const { store, updateUserProfile } = storeAnswering(() => Promise.resolve({}));
    store.setState({ currentUser: null });
    await expect(store.getState().updateUserProfile({ nickname: 'x' })).resolves.toBe(false);
    expect(updateUserProfile).not.toHaveBeenCalled();
  });
});
