// @vitest-environment node
import { member } from '../../core/testing/records';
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
