// @vitest-environment node
import { member } from '../../core/testing/records';
import type { AppStore } from '../../core/store/slice';
import { createTestStore } from '../../app/testing/testStore';

const bo = member('u2', { name: 'Bo', serverNick: 'Бо', nickColor: '#57F287' });

afterEach(() => {
  vi.restoreAllMocks();
});

describe('refreshServerRoles', () => {
  it('stores the server’s roles, a missing colour as empty', async () => {
    const store = createTestStore({
      api: {
        getServerRoles: (serverId) =>
          Promise.resolve({
            roles: [
              { id: `${serverId}-r1`, name: 'VIP', color: '#5865F2' },
              { id: `${serverId}-r2`, name: 'Гость' },
            ],
          }),
      },
    });

    await store.getState().refreshServerRoles('s1');

    expect(store.getState().serverRoles).toEqual({
      s1: [
        { id: 's1-r1', name: 'VIP', color: '#5865F2' },
        { id: 's1-r2', name: 'Гость', color: '' },
      ],
    });
  });

  it('only logs a failure', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const store = createTestStore();
    const before = store.getState();

    await store.getState().refreshServerRoles('s1');

    expect(store.getState()).toBe(before);
    expect(error).toHaveBeenCalledWith('refreshServerRoles failed:', expect.any(Error));
  });
});

describe('ensureServerRoles', () => {
  it('asks the service only until a load has worked', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const replies = [
      Promise.reject(new Error('offline')),
      Promise.resolve({ roles: [{ id: 'r1', name: 'VIP', color: '#5865F2' }] }),
    ];
    const getServerRoles = vi.fn(() => replies.shift() ?? Promise.resolve({ roles: [] }));
    const store = createTestStore({ api: { getServerRoles } });

    await store.getState().ensureServerRoles('s1');
    expect(store.getState().serverRoles.s1).toBeUndefined();
    await store.getState().ensureServerRoles('s1');
    await store.getState().ensureServerRoles('s1');

    expect(getServerRoles).toHaveBeenCalledTimes(2);
    expect(store.getState().serverRoles.s1).toEqual([{ id: 'r1', name: 'VIP', color: '#5865F2' }]);
  });
});

describe('applyMemberAppearance', () => {
  it.each([
    [{ color: '#ED4245' }, { serverNick: 'Бо', nickColor: '#ED4245' }],
    [{ nick: '' }, { serverNick: '', nickColor: '#57F287' }],
    [
      { color: '', nick: 'Бобёр' },
      { serverNick: 'Бобёр', nickColor: '' },
    ],
  ])('applies %o to the stored member', (change, expected) => {
    const store = createTestStore();
    store.setState({ serverMembers: { s1: [bo] } });
    store.getState().applyMemberAppearance('s1', 'u2', change);
    expect(store.getState().serverMembers.s1).toEqual([{ ...bo, ...expected }]);
  });

  it.each([
    ['a server without a loaded member list', 's9', 'u2'],
    ['a user who is not a member', 's1', 'u9'],
  ])('leaves the state untouched for %s', (_case, serverId, userId) => {
    const store = createTestStore();
    store.setState({ serverMembers: { s1: [bo] } });
    const before = store.getState();
    store.getState().applyMemberAppearance(serverId, userId, { color: '#ED4245' });
    expect(store.getState()).toBe(before);
  });
});

describe('role changes', () => {
  const reloads = () => ({
    getServerRoles: vi.fn(() => Promise.resolve({ roles: [{ id: 'r1', name: 'VIP' }] })),
    getServerMembers: vi.fn(() => Promise.resolve({ members: [{ id: 'u2', nickname: 'Bo' }] })),
  });

  it('saves a blank name as "Роль" and reloads roles and members together', async () => {
    const api = { ...reloads(), updateRole: vi.fn(() => Promise.resolve({})) };
    const store = createTestStore({ api });

    expect(await store.getState().updateRole('s1', 'r1', { name: '   ', color: '#123456' })).toBe(
      true,
    );

    expect(api.updateRole).toHaveBeenCalledExactlyOnceWith('s1', 'r1', {
      name: 'Роль',
      color: '#123456',
    });
    expect(store.getState().serverRoles.s1).toHaveLength(1);
    expect(store.getState().serverMembers.s1).toHaveLength(1);
  });

  it.each([
    [
      'createRole',
      (s: AppStore) => s.createRole('s1', 'VIP', '#5865F2'),
      'Не удалось создать роль',
    ],
    ['deleteRole', (s: AppStore) => s.deleteRole('s1', 'r1'), 'Не удалось удалить роль'],
    [
      'setMemberRoles',
      (s: AppStore) => s.assignMemberRoles('s1', 'u2', []),
      'Не удалось изменить роли участника',
    ],
  ])('a refused %s shows its text and reloads nothing', async (operation, act, text) => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const api = { ...reloads(), [operation]: () => Promise.reject(new Error('offline')) };
    const store = createTestStore({ api });

    expect(await act(store.getState())).toBe(false);

    expect(store.getState().toasts).toMatchObject([{ text, type: 'error' }]);
    expect(api.getServerRoles).not.toHaveBeenCalled();
    expect(api.getServerMembers).not.toHaveBeenCalled();
  });
});

describe('updateMyAppearance', () => {
  it('shows the change at once and sends exactly it', async () => {
    const updateMemberAppearance = vi.fn(() => Promise.resolve({}));
    const store = createTestStore({ api: { updateMemberAppearance } });
    store.setState({
      currentUser: { id: 'u2', name: 'Bo', avatar: '', avatarFrame: '', banner: '' },
      serverMembers: { s1: [bo] },
    });

    const done = store.getState().updateMyAppearance('s1', { color: '#ED4245' });
    expect(store.getState().serverMembers.s1?.[0]?.nickColor).toBe('#ED4245');

    expect(await done).toBe(true);
    expect(updateMemberAppearance).toHaveBeenCalledExactlyOnceWith('s1', 'u2', {
      color: '#ED4245',
    });
  });

  it('takes a refused change back by reloading the members', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const store = createTestStore({
      api: {
        updateMemberAppearance: () => Promise.reject(new Error('offline')),
        getServerMembers: () =>
          Promise.resolve({ members: [{ id: 'u2', nickname: 'Bo', serverNick: 'Бо' }] }),
      },
    });
    store.setState({
      currentUser: { id: 'u2', name: 'Bo', avatar: '', avatarFrame: '', banner: '' },
      serverMembers: { s1: [bo] },
    });

    expect(await store.getState().updateMyAppearance('s1', { nick: 'Боб' })).toBe(false);

    expect(store.getState().serverMembers.s1?.[0]?.serverNick).toBe('Бо');
    expect(store.getState().toasts).toMatchObject([
      { text: 'Не удалось сохранить оформление', type: 'error' },
    ]);
  });

  it('does nothing without a signed-in user', async () => {
    const store = createTestStore();
    expect(await store.getState().updateMyAppearance('s1', { nick: 'x' })).toBe(false);
  });
});
