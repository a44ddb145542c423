// @vitest-environment node
import { RequestError } from '../../core/service/requestError';
import type { ServiceApi } from '../../core/service/serviceApi';
import type { PinnedRecord } from '../../core/store/records';
import { channel, message, server } from '../../core/testing/records';
import { createTestStore } from '../../app/testing/testStore';
import { mayPin } from './pinRules';
import { MAX_PINS_PER_CHANNEL } from './pinsSlice';

function pin(id: string): PinnedRecord {
  return {
    id,
    userId: 'u2',
    name: 'Bo',
    avatar: '',
    avatarFrame: '',
    text: `text of ${id}`,
    timestamp: 1000,
    channelId: 'c1',
    pinnedAt: 2000,
  };
}

describe('pinMessage', () => {
  it('puts the newest pin first and keeps 50 per channel', () => {
    const store = createTestStore();
    for (let i = 1; i <= MAX_PINS_PER_CHANNEL + 1; i += 1)
      store.getState().pinMessage('c1', pin(`m${i}`));

    const pins = store.getState().pinnedMessages.c1 ?? [];
    expect(pins).toHaveLength(MAX_PINS_PER_CHANNEL);
    expect(pins[0]?.id).toBe('m51');
    expect(pins.at(-1)?.id).toBe('m2');
  });

  it('ignores a message pinned already', () => {
    const store = createTestStore();
    store.getState().pinMessage('c1', pin('m1'));
    const before = store.getState();
    store.getState().pinMessage('c1', { ...pin('m1'), pinnedAt: 3000 });
    expect(store.getState()).toBe(before);
  });
});

describe('unpinMessage', () => {
  it('removes the pin and keeps the channel’s empty list', () => {
    const store = createTestStore();
    store.getState().pinMessage('c1', pin('m1'));
    store.getState().unpinMessage('c1', 'm1');
    expect(store.getState().pinnedMessages).toEqual({ c1: [] });
  });

  it.each([
    ['c1', 'm9'],
    ['c9', 'm1'],
  ])('leaves the state untouched for a pin that is not there (%s, %s)', (channelId, messageId) => {
    const store = createTestStore();
    store.getState().pinMessage('c1', pin('m1'));
    const before = store.getState();
    store.getState().unpinMessage(channelId, messageId);
    expect(store.getState()).toBe(before);
  });
});

const OWNER = { id: 'owner', name: 'Ola', avatar: '', avatarFrame: '', banner: '' };

/** Signed in as the owner of the active server "s1", whose channel "c1" has the given pins. */
function ownerStore(api: Partial<ServiceApi> = {}, pins: PinnedRecord[] = []) {
  const store = createTestStore({ api });
  store.setState({
    currentUser: OWNER,
    servers: [server('s1', [channel('c1')])],
    activeServerId: 's1',
    pinnedMessages: { c1: pins },
  });
  return store;
}

const pinIds = (store: ReturnType<typeof createTestStore>) =>
  store.getState().pinnedMessages.c1?.map(({ id }) => id);

describe('mayPin', () => {
  it.each([
    ['the owner by rank', { myRole: 'owner' as const, ownerId: 'x' }, 'c1', true],
    ['the owner by id, without a rank', { myRole: 'member' as const }, 'c1', true],
    ['a moderator', { myRole: 'moderator' as const, ownerId: 'x' }, 'c1', false],
    ['a member', { myRole: 'member' as const, ownerId: 'x' }, 'c1', false],
    ['the owner in a direct-message room', {}, 'dm_a_owner', false],
    ['the owner without a room', {}, null, false],
  ])('%s', (_who, fields, roomId, allowed) => {
    const store = ownerStore();
    store.setState({ servers: [{ ...server('s1'), ownerId: 'owner', ...fields }] });
    expect(mayPin(store.getState(), roomId)).toBe(allowed);
  });

  it('refuses everyone while no server is active', () => {
    const store = ownerStore();
    store.setState({ activeServerId: null });
    expect(mayPin(store.getState(), 'c1')).toBe(false);
  });
});

describe('loadPinnedMessages', () => {
  it('replaces the channel’s pins with the service’s list, skipping entries without an id', async () => {
    const getPinnedMessages = vi.fn(() =>
      Promise.resolve({
        pinned: [
          {
            id: 'm2',
            user_id: 'u2',
            name: 'Bo',
            avatar: 'a.png',
            avatar_frame: 'gold',
            text: 'hi',
            timestamp: 5,
            channel_id: 'c1',
            pinned_at: 9,
          },
          { text: 'no id' },
        ] as never,
      }),
    );
    const store = ownerStore({ getPinnedMessages }, [pin('m1')]);
    await store.getState().loadPinnedMessages('c1');

    expect(getPinnedMessages).toHaveBeenCalledWith('c1');
    expect(store.getState().pinnedMessages.c1).toEqual([
      {
        id: 'm2',
        userId: 'u2',
        name: 'Bo',
        avatar: 'a.png',
        avatarFrame: 'gold',
        text: 'hi',
        timestamp: 5,
        channelId: 'c1',
        pinnedAt: 9,
      },
    ]);
  });

  it('keeps what it has when the service cannot be asked', async () => {
    const store = ownerStore({ getPinnedMessages: () => Promise.reject(new Error('offline')) });
    const before = store.getState();
    await store.getState().loadPinnedMessages('c1');
    expect(store.getState()).toBe(before);
  });
});

describe('togglePinned', () => {
  afterEach(() => vi.useRealTimers());

  it('pins a message after the service has, with the message’s author and text', async () => {
    vi.useFakeTimers({ now: 7000 });
    const pinMessage = vi.fn(() => Promise.resolve({}));
    const store = ownerStore({ pinMessage }, [pin('m1')]);
    const toPin = message('m2', 'c1', { text: 'важное', timestamp: 4000, reactions: {} });

    expect(await store.getState().togglePinned('c1', toPin)).toBe(true);

    expect(pinMessage).toHaveBeenCalledWith('c1', 'm2');
    expect(store.getState().pinnedMessages.c1?.[0]).toEqual({
      id: 'm2',
      userId: 'u2',
      name: 'Bo',
      avatar: 'https://cdn.example/bo.png',
      avatarFrame: '',
      text: 'важное',
      timestamp: 4000,
      channelId: 'c1',
      pinnedAt: 7000,
    });
  });

  it('unpins a pinned message that is not loaded in the timeline', async () => {
    const unpinMessage = vi.fn(() => Promise.resolve({}));
    const store = ownerStore({ unpinMessage }, [pin('m1'), pin('m2')]);
    await store.getState().togglePinned('c1', pin('m1'));
    expect(unpinMessage).toHaveBeenCalledWith('c1', 'm1');
    expect(pinIds(store)).toEqual(['m2']);
  });

  it.each([
    ['no reason', new Error('offline'), 'Не удалось изменить закрепление'],
    [
      'the service’s reason',
      new RequestError('Закреплять сообщения может только владелец', 403),
      'Закреплять сообщения может только владелец',
    ],
  ])('changes nothing and says so when the service refuses (%s)', async (_case, failure, toast) => {
    const refuse = () => Promise.reject(failure);
    const store = ownerStore({ pinMessage: refuse, unpinMessage: refuse }, [pin('m1')]);
    const pinned = store.getState().pinnedMessages;

    expect(await store.getState().togglePinned('c1', message('m2', 'c1'))).toBe(false);
    await store.getState().togglePinned('c1', pin('m1'));

    expect(store.getState().pinnedMessages).toBe(pinned);
    expect(store.getState().toasts.map(({ text, type }) => ({ text, type }))).toEqual([
      { text: toast, type: 'error' },
      { text: toast, type: 'error' },
    ]);
  });

  it('asks nothing for a moderator', async () => {
    const pinMessage = vi.fn();
    const store = ownerStore({ pinMessage });
    store.setState({
      servers: [{ ...server('s1', [channel('c1')]), myRole: 'moderator', ownerId: 'x' }],
    });
    expect(await store.getState().togglePinned('c1', message('m2', 'c1'))).toBe(false);
    expect(pinMessage).not.toHaveBeenCalled();
  });
});

describe('unpinAll', () => {
  it('asks the service for every pin in turn, ignoring refusals, then empties the list', async () => {
    const unpinMessage = vi.fn((_channelId: string, messageId: string) =>
      messageId === 'm2' ? Promise.reject(new Error('refused')) : Promise.resolve({}),
    );
    const store = ownerStore({ unpinMessage }, [pin('m1'), pin('m2'), pin('m3')]);
    await store.getState().unpinAll('c1');

    expect(unpinMessage.mock.calls.map(([, id]) => id)).toEqual(['m1', 'm2', 'm3']);
    expect(store.getState().pinnedMessages.c1).toEqual([]);
    expect(store.getState().toasts).toEqual([]);
  });
});
