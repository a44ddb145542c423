// @vitest-environment node
import { createTestStore } from '../../../app/testing/testStore';

afterEach(() => {
  vi.restoreAllMocks();
});

describe('refreshFriends', () => {
  it('replaces friends and requests together, as friend profiles', async () => {
    const store = createTestStore({
      api: {
        getFriends: () =>
          Promise.resolve({
            friends: [{ id: 'u2', nickname: 'Bo', avatar: 'a.png', avatarFrame: 'gold' }],
          }),
        getFriendRequests: () => Promise.resolve({ requests: [{ id: 'u3' }] }),
      },
    });

    await store.getState().refreshFriends();

    expect(store.getState().friendProfiles).toEqual([
      { id: 'u2', name: 'Bo', avatar: 'a.png', avatarFrame: 'gold' },
    ]);
    expect(store.getState().friendRequests).toEqual([
      { id: 'u3', name: '', avatar: '', avatarFrame: '' },
    ]);
  });

  it('changes nothing when one of the two requests fails', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const store = createTestStore({
      api: {
        getFriends: () => Promise.resolve({ friends: [{ id: 'u2' }] }),
        getFriendRequests: () => Promise.reject(new Error('Ошибка 500')),
      },
    });
    const before = store.getState();

    await store.getState().refreshFriends();

    expect(store.getState()).toBe(before);
    expect(error).toHaveBeenCalledWith('refreshFriends failed:', expect.any(Error));
  });
});

describe('refreshServerInvites', () => {
  it('keeps the invitations exactly as the service sends them', async () => {
    const invites = [
      { id: 'i1', from_id: 'u2', from_name: 'Bo', server: { id: 's9', name: 'Nine' } },
    ];
    const store = createTestStore({
      api: { getServerInvites: () => Promise.resolve({ invites }) },
    });

    await store.getState().refreshServerInvites();

    expect(store.getState().serverInvites).toEqual(invites);
  });

  it('only logs a failure', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const store = createTestStore();
    const before = store.getState();

    await store.getState().refreshServerInvites();

    expect(store.getState()).toBe(before);
    expect(error).toHaveBeenCalledWith('refreshServerInvites failed:', expect.any(Error));
  });
});

describe('reloads asked for in one turn', () => {
  it.each([
    ['refreshFriends', ['getFriends', 'getFriendRequests']],
    ['refreshServerInvites', ['getServerInvites']],
  ] as const)('%s sends its requests once per turn, again in the next', async (action, calls) => {
    const api = {
      getFriends: vi.fn(() => Promise.resolve({ friends: [] })),
      getFriendRequests: vi.fn(() => Promise.resolve({ requests: [] })),
      getServerInvites: vi.fn(() => Promise.resolve({ invites: [] })),
    };
    const store = createTestStore({ api });

    await Promise.all([store.getState()[action](), store.getState()[action]()]);
    await store.getState()[action]();

    for (const call of calls) expect(api[call]).toHaveBeenCalledTimes(2);
  });
});
