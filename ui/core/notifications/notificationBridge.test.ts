import { wireServer } from '../testing/records';
import { installFakeHost, removeFakeHost } from '../testing/fakeHost';
import { createTestStore } from '../../app/testing/testStore';
import {
  openNotifiedRoom,
  requestNotificationPermission,
  SECOND_REFRESH_DELAY_MS,
} from './notificationBridge';

afterEach(() => {
  removeFakeHost();
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

describe('a click on a chat toast', () => {
  it('shows the window and, without a room, does nothing else', async () => {
    const host = installFakeHost();
    const store = createTestStore();
    const before = store.getState();

    await openNotifiedRoom(store, '');

    expect(host.invoke.mock.calls).toEqual([['show_main_window']]);
    expect(store.getState()).toBe(before);
  });

  it('opens a direct-message room and marks it read, without a refresh', async () => {
    installFakeHost();
    const store = createTestStore();

    await openNotifiedRoom(store, 'dm_me_u2');

    expect(store.getState().activeRoom).toBe('dm_me_u2');
    expect(store.getState().lastRead).toHaveProperty('dm_me_u2');
  });

  it('refreshes the servers for a channel not listed yet, then opens it', async () => {
    const getServers = vi.fn(() => Promise.resolve({ servers: [wireServer('s1', ['c1'])] }));
    const store = createTestStore({ api: { getServers } });

    await openNotifiedRoom(store, 'c1');

    expect(getServers).toHaveBeenCalledOnce();
    expect(store.getState()).toMatchObject({ activeServerId: 's1', activeRoom: 'c1' });
    expect(store.getState().lastRead).toHaveProperty('c1');
  });

  it('refreshes a second time 600 ms later when the channel is still missing', async () => {
    vi.useFakeTimers();
    const replies = [[wireServer('s1')], [wireServer('s1', ['c1'])]];
    const getServers = vi.fn(() => Promise.resolve({ servers: replies.shift() ?? [] }));
    const store = createTestStore({ api: { getServers } });

    const opening = openNotifiedRoom(store, 'c1');
    await vi.advanceTimersByTimeAsync(SECOND_REFRESH_DELAY_MS - 1);
    expect(getServers).toHaveBeenCalledOnce();
    await vi.advanceTimersByTimeAsync(1);
    await opening;

    expect(getServers).toHaveBeenCalledTimes(2);
    expect(store.getState().activeRoom).toBe('c1');
  });
});

describe('the permission step', () => {
  it.each([
    ['granted before', 'granted', undefined, true],
    ['granted now', 'default', 'granted', true],
    ['refused now', 'default', 'denied', false],
  ] as const)('counts a permission %s as %s', async (_case, current, answer, expected) => {
    const requestPermission = vi.fn(() => Promise.resolve(answer));
    vi.stubGlobal('Notification', { permission: current, requestPermission });
    await expect(requestNotificationPermission()).resolves.toBe(expected);
    expect(requestPermission).toHaveBeenCalledTimes(answer ? 1 : 0);
  });

  it('answers no where there are no notifications', async () => {
    await expect(requestNotificationPermission()).resolves.toBe(false);
  });
});
