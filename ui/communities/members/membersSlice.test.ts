// @vitest-environment node
import type { WireMember } from '../../core/service/api/wire';
import { createTestStore } from '../../app/testing/testStore';

afterEach(() => {
  vi.restoreAllMocks();
});

function storeAnswering(members: WireMember[]) {
  return createTestStore({ api: { getServerMembers: () => Promise.resolve({ members }) } });
}

describe('refreshServerMembers', () => {
  it('maps every member with the defaults for what the service left out', async () => {
    const store = storeAnswering([
      {
        id: 'u1',
        nickname: 'Al',
        serverNick: 'Алик',
        nickColor: '#5865F2',
        roleColor: '#ED4245',
        roles: [{ id: 'r1', name: 'VIP' }],
        avatar: 'al.png',
        avatarFrame: 'gold',
        role: 'owner',
        online: true,
        status: 'dnd',
        activity: 'CS2',
        customStatus: 'занят',
        timeoutUntil: 5000,
      },
      { id: 'u2', nickname: 'Bo', role: 'admin', status: 'away' },
    ]);

    await store.getState().refreshServerMembers('s1');

    expect(store.getState().serverMembers.s1).toEqual([
      {
        id: 'u1',
        name: 'Al',
        serverNick: 'Алик',
        nickColor: '#5865F2',
        roleColor: '#ED4245',
        roles: [{ id: 'r1', name: 'VIP', color: '' }],
        avatar: 'al.png',
        avatarFrame: 'gold',
        role: 'owner',
        online: true,
        status: 'dnd',
        activity: 'CS2',
        customStatus: 'занят',
        timeoutUntil: 5000,
      },
      {
        id: 'u2',
        name: 'Bo',
        serverNick: '',
        nickColor: '',
        roleColor: '',
        roles: [],
        avatarFrame: '',
        status: 'online',
        activity: '',
        customStatus: '',
        timeoutUntil: 0,
      },
    ]);
  });

  it('leaves the state untouched when the reloaded list is the same', async () => {
    const store = storeAnswering([{ id: 'u1', nickname: 'Al' }]);
    await store.getState().refreshServerMembers('s1');
    const before = store.getState();

    await store.getState().refreshServerMembers('s1');

    expect(store.getState()).toBe(before);
  });

  it('replaces only the record of a member who changed', async () => {
    const members: WireMember[] = [
      { id: 'u1', nickname: 'Al', roles: [{ id: 'r1', name: 'VIP', color: '#ED4245' }] },
      { id: 'u2', nickname: 'Bo', roles: [{ id: 'r1', name: 'VIP', color: '#ED4245' }] },
      { id: 'u3', nickname: 'Cy' },
    ];
    const store = storeAnswering(members);
    await store.getState().refreshServerMembers('s1');
    const [al, bo, cy] = store.getState().serverMembers.s1 ?? [];

    members[1] = { ...members[1], id: 'u2', roles: [{ id: 'r1', name: 'VIP', color: '#57F287' }] };
    members[2] = { ...members[2], id: 'u3', status: 'dnd' };
    await store.getState().refreshServerMembers('s1');

    const after = store.getState().serverMembers.s1 ?? [];
    expect(after[0]).toBe(al);
    expect(after[1]).not.toBe(bo);
    expect(after[1]?.roles[0]?.color).toBe('#57F287');
    expect(after[2]).not.toBe(cy);
    expect(after[2]?.status).toBe('dnd');
  });

  it('takes an unchanged reply whole once the list was changed or emptied by something else', async () => {
    const store = storeAnswering([{ id: 'u1', nickname: 'Al' }]);
    await store.getState().refreshServerMembers('s1');
    const listed = store.getState().serverMembers.s1 ?? [];

    store.getState().setServerMembers(
      's1',
      listed.map((member) => ({ ...member, name: 'Edited' })),
    );
    await store.getState().refreshServerMembers('s1');
    const afterEdit = store.getState().serverMembers.s1;
    store.setState({ serverMembers: {} });
    await store.getState().refreshServerMembers('s1');

    expect(afterEdit).toEqual(listed);
    expect(store.getState().serverMembers.s1).toEqual(listed);
  });

  it('only logs a failure', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const store = createTestStore();
    const before = store.getState();

    await store.getState().refreshServerMembers('s1');

    expect(store.getState()).toBe(before);
    expect(error).toHaveBeenCalledWith('refreshServerMembers failed:', expect.any(Error));
  });
});
