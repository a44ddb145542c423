// @vitest-environment node
import type { ServersReply } from '../../service/api/servers';
import { createTestStore } from '../../../app/testing/testStore';
import { message, wireServer, allMessages } from '../../testing/records';
import type { AppState } from '../state';
import { groupByRoom } from '../roomMessages';

const user = { id: 'u1', name: 'Ann', avatar: '', avatarFrame: '', banner: '' };

function storeAnswering(
  reply: ServersReply | (() => Promise<ServersReply>),
  state: Partial<AppState> = {},
) {
  const getServers = vi.fn(typeof reply === 'function' ? reply : () => Promise.resolve(reply));
  const createServer = vi.fn(() => Promise.resolve({ server: wireServer('new', ['general']) }));
  const store = createTestStore({ api: { getServers, createServer } });
  store.setState(state);
  return { store, getServers, createServer };
}

afterEach(() => {
  vi.restoreAllMocks();
});

describe('refreshServers', () => {
  it('answers a call made while one runs at once, then fetches once more for it', async () => {
    const answers: ((reply: ServersReply) => void)[] = [];
    const { store, getServers } = storeAnswering(
      () => new Promise<ServersReply>((resolve) => answers.push(resolve)),
    );

    const first = store.getState().refreshServers();
    await store.getState().refreshServers();
    await store.getState().refreshServers();
    expect(getServers).toHaveBeenCalledOnce();

    answers[0]?.({ servers: [wireServer('s1')] });
    await vi.waitFor(() => expect(getServers).toHaveBeenCalledTimes(2));
    answers[1]?.({ servers: [wireServer('s1'), wireServer('s2')] });
    await first;
    expect(store.getState().servers.map(({ id }) => id)).toEqual(['s1', 's2']);

    void store.getState().refreshServers();
    expect(getServers).toHaveBeenCalledTimes(3);
  });

  it('creates "Мой сервер" for a signed-in user without servers and makes it active', async () => {
    const { store, createServer } = storeAnswering({ servers: [] }, { currentUser: user });

    await store.getState().refreshServers();

    expect(createServer).toHaveBeenCalledExactlyOnceWith('Мой сервер');
    expect(store.getState().servers.map(({ id }) => id)).toEqual(['new']);
    expect(store.getState().activeServerId).toBe('new');
  });

  it.each([
    ['nobody is signed in', {}, 0],
    ['the creation fails', { currentUser: user }, 1],
  ])('keeps an empty list when %s', async (_case, state, creations) => {
    const { store, createServer } = storeAnswering({}, { ...state, activeServerId: 'gone' });
    createServer.mockRejectedValue(new Error('Ошибка 500'));
    vi.spyOn(console, 'error').mockImplementation(() => undefined);

    await store.getState().refreshServers();

    expect(createServer).toHaveBeenCalledTimes(creations);
    expect(store.getState().servers).toEqual([]);
    expect(store.getState().activeServerId).toBeNull();
  });

  it('drops messages and read marks of unlisted channels and keeps direct-message rooms', async () => {
    const { store } = storeAnswering(
      { servers: [wireServer('s1', ['kept'])] },
      {
        messagesByRoom: groupByRoom([
          message('m1', 'kept'),
          message('m2', 'gone'),
          message('m3', 'dm_u1_u2'),
          message('m4', ''),
        ]),
        lastRead: { kept: 1, gone: 2, dm_u1_u2: 3 },
        roomReads: { gone: { u2: 1 }, dm_u1_u2: { u2: 2 } },
        activeRoom: 'gone',
        pinnedMessages: { gone: [] },
      },
    );

    await store.getState().refreshServers();

    const state = store.getState();
    expect(allMessages(state.messagesByRoom).map(({ id }) => id)).toEqual(['m1', 'm3']);
    expect(state.lastRead).toEqual({ kept: 1, dm_u1_u2: 3 });
    expect(state.roomReads).toEqual({ dm_u1_u2: { u2: 2 } });
    expect(state.activeRoom).toBe('gone');
    expect(state.pinnedMessages).toEqual({ gone: [] });
  });

  it.each([
    ['none', null, 's1'],
    ['a listed server', 's2', 's2'],
    ['a server no longer listed', 'gone', 's1'],
  ])('with %s active, selects the right server afterwards', async (_case, active, expected) => {
    const { store } = storeAnswering(
      { servers: [wireServer('s1'), wireServer('s2')] },
      { activeServerId: active, activeRoom: 'dm_u1_u2' },
    );

    await store.getState().refreshServers();

    expect(store.getState().activeServerId).toBe(expected);
    expect(store.getState().activeRoom).toBe('dm_u1_u2');
  });

  it('maps the reply to server records with the documented defaults', async () => {
    const { store } = storeAnswering({
      servers: [
        {
          id: 's1',
          icon: '🎮',
          myRole: 'boss',
          channels: [
            {
              id: 'v',
              name: 'Voice',
              type: 'voice',
              write_role: 'owner',
              speak_role: 'moderator',
              slowmode: 5,
            },
            { id: 't', name: 'Text', type: 'text' },
          ],
        },
      ],
    });

    await store.getState().refreshServers();

    expect(store.getState().servers).toEqual([
      {
        id: 's1',
        name: '',
        icon: '🎮',
        banner: '',
        ownerId: '',
        myRole: 'member',
        channels: [
          {
            id: 'v',
            name: 'Voice',
            type: 'voice',
            writeRole: 'owner',
            speakRole: 'moderator',
            slowmode: 5,
          },
          { id: 't', name: 'Text', type: 'text', slowmode: 0 },
        ],
      },
    ]);
  });

  it('leaves the state object untouched when the reply changes nothing', async () => {
    const { store } = storeAnswering({ servers: [wireServer('s1', ['c1'])] });
    await store.getState().refreshServers();
    const before = store.getState();

    await store.getState().refreshServers();

    expect(store.getState()).toBe(before);
  });

  it('logs a failed request and changes nothing', async () => {
    const { store } = storeAnswering(() => Promise.reject(new Error('Failed to fetch')), {
      messagesByRoom: groupByRoom([message('m1', 'c1')]),
    });
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const before = store.getState();

    await store.getState().refreshServers();

    expect(store.getState()).toBe(before);
    expect(error).toHaveBeenCalledWith('refreshServers failed:', expect.any(Error));
  });
});
