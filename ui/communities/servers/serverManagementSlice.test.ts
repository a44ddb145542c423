// @vitest-environment node
import { RequestError } from '../../core/service/requestError';
import type { AppState } from '../../core/store/state';
import { channel, server, wireServer } from '../../core/testing/records';
import { createTestStore } from '../../app/testing/testStore';
import type { ServiceApi } from '../../core/service/serviceApi';
import { FAILURE_TEXTS } from './serverManagementSlice';

type TestStore = ReturnType<typeof createTestStore>;

const user = { id: 'u1', name: 'Ann', avatar: '', avatarFrame: '', banner: '' };

/** Two servers, the first open on its text channel with the user in its voice channel. */
function populatedState(): Partial<AppState> {
  return {
    currentUser: user,
    servers: [
      server('s1', [channel('general'), channel('lounge', 'voice')]),
      server('s2', [channel('other')]),
    ],
    activeServerId: 's1',
    activeRoom: 'general',
    voiceConnection: { serverId: 's1', roomId: 'lounge' },
    deafened: true,
    lastRead: { general: 1, lounge: 2, other: 3, dm_u1_u2: 4 },
    roomReads: { general: { u2: 1 }, other: { u2: 3 } },
    pinnedMessages: { general: [], other: [] },
  };
}

function storeWith(api: Partial<ServiceApi>, state: Partial<AppState> = populatedState()) {
  const store = createTestStore({ api });
  store.setState(state);
  const updates = vi.fn();
  store.subscribe(updates);
  return { store, updates };
}

const serverIds = (state: AppState) => state.servers.map(({ id }) => id);
const toastTexts = (state: AppState) => state.toasts.map(({ text }) => text);

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});
afterEach(() => {
  vi.restoreAllMocks();
});

describe('createServer', () => {
  it('appends the new server as owned and opens it', async () => {
    const createServer = vi.fn(() => Promise.resolve({ server: wireServer('s3', ['c3']) }));
    const { store } = storeWith({ createServer });

    const record = await store.getState().createServer('Клуб');

    expect(createServer).toHaveBeenCalledExactlyOnceWith('Клуб', undefined);
    expect(record?.myRole).toBe('owner');
    expect(serverIds(store.getState())).toEqual(['s1', 's2', 's3']);
    expect(store.getState()).toMatchObject({ activeServerId: 's3', activeRoom: null });
  });

  it('lists a server only once when a refresh has brought it in already', async () => {
    const createServer = vi.fn(() => Promise.resolve({ server: wireServer('s2', ['other']) }));
    const { store } = storeWith({ createServer });

    await store.getState().createServer('s2');

    expect(serverIds(store.getState())).toEqual(['s1', 's2']);
  });

  it('only logs a failure and resolves to nothing', async () => {
    const { store, updates } = storeWith({
      createServer: () => Promise.reject(new RequestError('Ошибка 500', 500)),
    });

    expect(await store.getState().createServer('Клуб')).toBeUndefined();
    expect(updates).not.toHaveBeenCalled();
  });
});

describe('removing a server', () => {
  it.each(['deleteServer', 'leaveServer'] as const)(
    '%s drops the server, its read marks, the selection and the voice call in one update',
    async (action) => {
      const { store, updates } = storeWith({ [action]: () => Promise.resolve({}) });

      expect(await store.getState()[action]('s1')).toBe(true);

      expect(updates).toHaveBeenCalledOnce();
      expect(store.getState()).toMatchObject({
        servers: [server('s2', [channel('other')])],
        activeServerId: null,
        activeRoom: null,
        voiceConnection: null,
        deafened: false,
        lastRead: { other: 3, dm_u1_u2: 4 },
        roomReads: { other: { u2: 3 } },
      });
    },
  );

  it('keeps the selection and the call when another server goes', async () => {
    const { store } = storeWith({ leaveServer: () => Promise.resolve({}) });

    await store.getState().leaveServer('s2');

    expect(store.getState()).toMatchObject({
      activeServerId: 's1',
      activeRoom: 'general',
      voiceConnection: { serverId: 's1', roomId: 'lounge' },
      deafened: true,
      lastRead: { general: 1, lounge: 2, dm_u1_u2: 4 },
    });
  });
});

describe('deleteChannel', () => {
  it('drops the open channel, its pins and read marks in one update', async () => {
    const deleteChannel = vi.fn(() => Promise.resolve({}));
    const { store, updates } = storeWith({ deleteChannel });

    await store.getState().deleteChannel('s1', 'general');

    expect(deleteChannel).toHaveBeenCalledExactlyOnceWith('general');
    expect(updates).toHaveBeenCalledOnce();
    const state = store.getState();
    expect(state.servers[0]?.channels.map(({ id }) => id)).toEqual(['lounge']);
    expect(state).toMatchObject({
      activeServerId: 's1',
      activeRoom: null,
      voiceConnection: { serverId: 's1', roomId: 'lounge' },
      pinnedMessages: { other: [] },
      lastRead: { lounge: 2, other: 3, dm_u1_u2: 4 },
      roomReads: { other: { u2: 3 } },
    });
  });

  it('ends the voice call in a deleted voice channel and clears deafen', async () => {
    const { store } = storeWith({ deleteChannel: () => Promise.resolve({}) });

    await store.getState().deleteChannel('s1', 'lounge');

    expect(store.getState()).toMatchObject({
      activeRoom: 'general',
      voiceConnection: null,
      deafened: false,
    });
  });
});

describe('adding and renaming channels', () => {
  it('appends the channel the service made to its server', async () => {
    const addChannel = vi.fn(() =>
      Promise.resolve({ channel: { id: 'new', name: 'my-new', type: 'voice' } }),
    );
    const { store } = storeWith({ addChannel });

    await store.getState().addChannel('s1', 'my-new', 'voice');

    expect(addChannel).toHaveBeenCalledExactlyOnceWith('s1', 'my-new', 'voice');
    expect(store.getState().servers[0]?.channels.at(-1)).toEqual({
      id: 'new',
      name: 'my-new',
      type: 'voice',
      slowmode: 0,
    });
  });

  it("renames a channel in place with the service's spelling of the name", async () => {
    const renameChannel = vi.fn(() =>
      Promise.resolve({ channel: { id: 'general', name: 'Foo Bar', type: 'text' } }),
    );
    const { store } = storeWith({ renameChannel });
    const untouched = store.getState().servers[1];

    await store.getState().renameChannel('s1', 'general', 'Foo Bar ');

    expect(renameChannel).toHaveBeenCalledExactlyOnceWith('general', 'Foo Bar ');
    expect(store.getState().servers[0]?.channels[0]?.name).toBe('Foo Bar');
    expect(store.getState().servers[1]).toBe(untouched);
  });

  it('renames a server, changing an icon only when one is given', async () => {
    const { store } = storeWith({ renameServer: () => Promise.resolve({}) });

    await store.getState().renameServer('s1', 'Новое имя');
    await store.getState().renameServer('s2', 'Второй', '🎮');

    expect(store.getState().servers.map(({ name, icon }) => [name, icon])).toEqual([
      ['Новое имя', undefined],
      ['Второй', '🎮'],
    ]);
  });
});

describe('failures', () => {
  const refusals: Record<keyof typeof FAILURE_TEXTS, (store: TestStore) => Promise<boolean>> = {
    renameServer: (store) => store.getState().renameServer('s1', 'x'),
    deleteServer: (store) => store.getState().deleteServer('s1'),
    leaveServer: (store) => store.getState().leaveServer('s1'),
    addChannel: (store) => store.getState().addChannel('s1', 'x', 'text'),
    renameChannel: (store) => store.getState().renameChannel('s1', 'general', 'x'),
    deleteChannel: (store) => store.getState().deleteChannel('s1', 'general'),
  };

  it.each([
    ['renameServer', 'Не удалось переименовать сервер'],
    ['deleteServer', 'Не удалось удалить сервер'],
    ['leaveServer', 'Не удалось покинуть сервер'],
    ['addChannel', 'Не удалось создать канал'],
    ['renameChannel', 'Не удалось переименовать канал'],
    ['deleteChannel', 'Не удалось удалить канал'],
  ] as const)('%s leaves the records as they were and toasts %j', async (action, text) => {
    const { store } = storeWith({
      [action]: () => Promise.reject(new RequestError('Ошибка 502', 502)),
    });
    const before = store.getState();

    expect(await refusals[action](store)).toBe(false);

    const after = store.getState();
    expect(toastTexts(after)).toEqual([text]);
    expect(after.toasts[0]?.type).toBe('error');
    expect(after.servers).toBe(before.servers);
    expect(after.lastRead).toBe(before.lastRead);
    expect(after.activeRoom).toBe(before.activeRoom);
  });

  it("tells the service's own reason when it gave one", async () => {
    const reason = 'Владелец не может покинуть сервер — его можно только удалить';
    const { store } = storeWith({
      leaveServer: () => Promise.reject(new RequestError(reason, 400)),
    });

    await store.getState().leaveServer('s1');

    expect(toastTexts(store.getState())).toEqual([reason]);
  });
});
