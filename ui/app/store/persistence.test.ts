// @vitest-environment node
import { message, server, allMessages } from '../../core/testing/records';
import { createTestStore, memoryStorage } from '../testing/testStore';
import type { MessageRecord, PinnedRecord } from '../../core/store/records';
import type { AppStore } from '../../core/store/slice';
import { initialAppState, type AppState } from '../../core/store/state';
import {
  SAVE_INTERVAL_MS,
  createPersistStorage,
} from '../../core/store/persistence/persistStorage';
import { PERSISTED_FIELDS, PERSISTED_STORE_VERSION, createPartialize } from './persistedState';
import { groupByRoom } from '../../core/store/roomMessages';

const KEY = 'zephro-v3';
const INLINE = 'data:image/png;base64,AAAA';

function savedDocument(storage: ReturnType<typeof memoryStorage>) {
  return JSON.parse(storage.items.get(KEY) ?? 'null') as {
    version: number;
    state: Record<string, unknown>;
  };
}

const pinned: PinnedRecord = {
  id: 'm1',
  userId: 'u2',
  name: 'Bo',
  avatar: INLINE,
  avatarFrame: 'gold',
  text: 'hi',
  timestamp: 1,
  channelId: 'c1',
  pinnedAt: 2,
};

const reacted: MessageRecord = message('m2', 'c1', {
  avatar: INLINE,
  avatarFrame: INLINE,
  reactions: {
    '👍': {
      emoji: '👍',
      count: 2,
      me: true,
      users: [
        { id: 'u1', name: 'Ann', avatar: INLINE },
        { id: 'u2', name: 'Bo', avatar: 'https://cdn.example/bo.png' },
      ],
    },
  },
});

afterEach(() => {
  vi.restoreAllMocks();
});

describe('the saved subset', () => {
  it('survives a restart field by field and leaves out what is not saved', () => {
    const saved: Partial<AppStore> = {
      servers: [{ ...server('s1'), icon: 'https://cdn.example/s1.png' }],
      messagesByRoom: groupByRoom([message('m1', 'c1')]),
      pinnedMessages: { c1: [{ ...pinned, avatar: '' }] },
      lastRead: { c1: 5 },
      roomReads: { c1: { u2: 4 } },
      language: 'en',
      theme: 'light',
      closeBehavior: 'exit',
      audioSettings: { ...initialAppState().audioSettings, micVolume: 80 },
      micMuted: true,
      userVolumes: { u2: 1.5 },
      myStatus: 'dnd',
      myActivity: 'Chess',
      myCustomStatus: 'busy',
    };
    const storage = memoryStorage();
    createTestStore({ storage }).setState({
      ...saved,
      currentUser: { id: 'u1', name: 'Ann', avatar: '', avatarFrame: '', banner: '' },
      activeServerId: 's1',
      friendProfiles: [{ id: 'u2', name: 'Bo', avatar: '', avatarFrame: '' }],
    });

    const restarted = createTestStore({ storage }).getState();

    expect(savedDocument(storage).version).toBe(PERSISTED_STORE_VERSION);
    expect(restarted).toMatchObject(saved);
    expect(restarted).toMatchObject({
      currentUser: null,
      activeServerId: null,
      friendProfiles: [],
    });
  });

  it('keeps inline images out of storage and image addresses in it', () => {
    const storage = memoryStorage();
    const store = createTestStore({ storage });
    const stored = { ...server('s1'), icon: INLINE, banner: 'https://cdn.example/b.png' };

    store.setState({
      servers: [stored, { ...server('s2'), icon: 'https://cdn.example/s2.png' }],
      messagesByRoom: groupByRoom([reacted]),
      pinnedMessages: { c1: [pinned] },
    });

    const saved = savedDocument(storage).state;
    expect(saved.servers).toEqual([
      { ...stored, icon: '', banner: '' },
      { ...server('s2'), icon: 'https://cdn.example/s2.png' },
    ]);
    expect(saved.messagesByRoom).toEqual({
      c1: [
        {
          ...reacted,
          avatar: '',
          avatarFrame: '',
          reactions: {
            '👍': {
              ...reacted.reactions?.['👍'],
              users: [
                { id: 'u1', name: 'Ann', avatar: '' },
                { id: 'u2', name: 'Bo', avatar: 'https://cdn.example/bo.png' },
              ],
            },
          },
        },
      ],
    });
    expect(saved.pinnedMessages).toEqual({ c1: [{ ...pinned, avatar: '' }] });
    // the store itself keeps the images
    expect(store.getState().servers[0]?.icon).toBe(INLINE);
  });

  it('is not written again while it stays the same', () => {
    const storage = memoryStorage();
    const store = createTestStore({ storage });
    store.setState({
      servers: [{ ...server('s1'), icon: INLINE }],
      messagesByRoom: groupByRoom([reacted]),
    });
    const writes = storage.setItem.mock.calls.length;

    store.getState().pushToast({ text: 'hello' });
    store.getState().setActiveRoom('c1');
    store.getState().setActiveRoom('c1');
    expect(storage.setItem).toHaveBeenCalledTimes(writes);

    store.getState().markRead('c1');
    expect(storage.setItem).toHaveBeenCalledTimes(writes + 1);
  });

  it('is not rewritten at start when nothing changed', () => {
    const storage = memoryStorage();
    createTestStore({ storage }).setState({
      messagesByRoom: groupByRoom([reacted]),
      servers: [server('s1')],
    });
    const writes = storage.setItem.mock.calls.length;

    const restarted = createTestStore({ storage });
    restarted.getState().pushToast({ text: 'hello' });

    expect(storage.setItem).toHaveBeenCalledTimes(writes);
  });
});

describe('loading', () => {
  it('migrates a version-0 document and rewrites it in the current version at once', () => {
    const storage = memoryStorage({
      [KEY]: JSON.stringify({
        version: 0,
        state: {
          servers: [{ ...server('s1'), icon: INLINE, banner: 'b.png' }],
          messages: [reacted],
          pinnedMessages: { c1: [pinned] },
          theme: 'light',
        },
      }),
    });

    const state = createTestStore({ storage }).getState();

    expect(state.servers[0]).toMatchObject({ icon: '', banner: '' });
    expect(allMessages(state.messagesByRoom)[0]).toMatchObject({ avatar: '', avatarFrame: '' });
    expect(state.pinnedMessages.c1?.[0]?.avatar).toBe('');
    expect(state.theme).toBe('light');
    const rewritten = savedDocument(storage);
    expect(rewritten.version).toBe(PERSISTED_STORE_VERSION);
    expect(JSON.stringify(rewritten)).not.toContain('data:');
  });

  it('groups the one message list of a version-1 document by room, in its order', () => {
    const storage = memoryStorage({
      [KEY]: JSON.stringify({
        version: 1,
        state: {
          messages: [
            message('m3', 'c1', { timestamp: 3 }),
            message('d1', 'dm_u1_u2'),
            message('m1', 'c1', { timestamp: 1 }),
            { id: 'lost', text: 'no room' },
            'not a message',
          ],
          lastRead: { c1: 2 },
        },
      }),
    });

    const state = createTestStore({ storage }).getState();

    expect(state.messagesByRoom).toEqual({
      c1: [message('m3', 'c1', { timestamp: 3 }), message('m1', 'c1', { timestamp: 1 })],
      dm_u1_u2: [message('d1', 'dm_u1_u2')],
    });
    expect(state.lastRead).toEqual({ c1: 2 });
    const rewritten = savedDocument(storage);
    expect(rewritten.version).toBe(PERSISTED_STORE_VERSION);
    expect(rewritten.state).not.toHaveProperty('messages');
    expect(rewritten.state.messagesByRoom).toEqual(state.messagesByRoom);
  });

  it('replaces a nested record whole and ignores unknown and mistyped fields', () => {
    const storage = memoryStorage({
      [KEY]: JSON.stringify({
        version: 1,
        state: {
          audioSettings: { micVolume: 50 },
          currentUser: { id: 'intruder' },
          messages: 'not a list',
          language: 'en',
        },
      }),
    });

    const state = createTestStore({ storage }).getState();

    expect(state.audioSettings).toEqual({ micVolume: 50 });
    expect(state.currentUser).toBeNull();
    expect(allMessages(state.messagesByRoom)).toEqual([]);
    expect(state.language).toBe('en');
  });

  it.each([
    ['not JSON', '{"state": '],
    ['not a document', '"hello"'],
    ['a document without state', '{"version": 1}'],
  ])('starts from the initial values when the saved text is %s', (_case, text) => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const storage = memoryStorage({ [KEY]: text });

    const store = createTestStore({ storage });

    expect(store.getState()).toMatchObject(initialAppState());
    store.getState().setActiveServer('s1');
    store.getState().markRead('c1');
    expect(savedDocument(storage).version).toBe(PERSISTED_STORE_VERSION);
  });

  it('works without storage that can be reached', () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const failing = {
      getItem: () => {
        throw new DOMException('denied', 'SecurityError');
      },
      setItem: () => {
        throw new DOMException('full', 'QuotaExceededError');
      },
      removeItem: () => undefined,
    };

    const store = createTestStore({ storage: failing });
    store.getState().setCloseBehavior('exit');

    expect(store.getState().closeBehavior).toBe('exit');
    expect(error).toHaveBeenCalledTimes(2);
  });
});

describe('saving a burst of changes', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('writes the first change at once and the rest together once per interval', () => {
    const storage = memoryStorage();
    const persist = createPersistStorage(storage, PERSISTED_FIELDS, {
      saveIntervalMs: SAVE_INTERVAL_MS,
    });
    const store = createTestStore();
    const save = (theme: AppState['theme'], language: AppState['language']) =>
      persist.setItem(KEY, {
        version: 1,
        state: { ...createPartialize()(store.getState()), theme, language },
      });

    save('light', 'ru');
    save('dark', 'ru');
    save('dark', 'en');
    expect(storage.setItem).toHaveBeenCalledTimes(1);
    expect(savedDocument(storage).state.theme).toBe('light');

    vi.advanceTimersByTime(SAVE_INTERVAL_MS);
    expect(storage.setItem).toHaveBeenCalledTimes(2);
    expect(savedDocument(storage).state).toMatchObject({ theme: 'dark', language: 'en' });

    // A quiet interval ends the throttle: the next change is written at once again.
    vi.advanceTimersByTime(SAVE_INTERVAL_MS);
    save('light', 'en');
    expect(storage.setItem).toHaveBeenCalledTimes(3);
  });

  it('writes a waiting change at once when asked to', () => {
    const storage = memoryStorage();
    const persist = createPersistStorage(storage, PERSISTED_FIELDS, {
      saveIntervalMs: SAVE_INTERVAL_MS,
    });
    const state = createPartialize()(createTestStore().getState());

    persist.setItem(KEY, { version: 1, state });
    persist.setItem(KEY, { version: 1, state: { ...state, theme: 'light' } });
    persist.flush();

    expect(savedDocument(storage).state.theme).toBe('light');
  });
});
