import { createTestStore } from '../../app/testing/testStore';
import { installFakeHost, removeFakeHost } from '../../core/testing/fakeHost';
import { ACTIVITY_POLL_MS, startActivityPoll } from './activityPoll';
import { gameTitle } from './gameTable';

describe('gameTitle', () => {
  it.each([
    ['CS2.EXE', 'CS2'],
    ['cs2', 'CS2'],
    ['Among Us.exe', 'Among Us'],
    ['notepad.exe', ''],
    ['toString', ''],
    ['', ''],
    [null, ''],
  ])('%j is %j', (process, title) => {
    expect(gameTitle(process)).toBe(title);
  });
});

describe('startActivityPoll', () => {
  let foreground: string | null = null;
  beforeEach(() => {
    vi.useFakeTimers();
    installFakeHost((command) =>
      command === 'detect_foreground_game' ? Promise.resolve(foreground) : Promise.resolve(null),
    );
  });
  afterEach(() => {
    removeFakeHost();
    vi.useRealTimers();
  });

  function signedInStore() {
    const store = createTestStore();
    const sent = vi.fn();
    store.setState({
      currentUser: { id: 'u1', name: 'Ann', avatar: '', avatarFrame: '', banner: '' },
      sendWsMessage: sent,
    });
    const activities = () =>
      sent.mock.calls.map(([frame]) => frame).filter((frame) => frame.type === 'SetActivity');
    return { store, activities };
  }

  it('polls at once and every 30 s, and clears the game once it is gone', async () => {
    foreground = 'CS2.EXE';
    const { store, activities } = signedInStore();
    const stop = startActivityPoll(store);
    await vi.advanceTimersByTimeAsync(0);
    expect(store.getState().myActivity).toBe('CS2');

    foreground = 'explorer';
    await vi.advanceTimersByTimeAsync(ACTIVITY_POLL_MS - 1);
    expect(store.getState().myActivity).toBe('CS2');
    await vi.advanceTimersByTimeAsync(1);
    expect(activities()).toEqual([
      { type: 'SetActivity', activity: 'CS2' },
      { type: 'SetActivity', activity: '' },
    ]);
    stop();
  });

  it('sends nothing while offline, and the game at the next poll once back online', async () => {
    foreground = 'dota2.exe';
    const { store, activities } = signedInStore();
    store.getState().setMyStatus('offline');
    const stop = startActivityPoll(store);
    await vi.advanceTimersByTimeAsync(ACTIVITY_POLL_MS);
    expect(activities()).toEqual([]);

    store.getState().setMyStatus('online');
    await vi.advanceTimersByTimeAsync(ACTIVITY_POLL_MS);
    expect(activities()).toEqual([{ type: 'SetActivity', activity: 'Dota 2' }]);
    stop();
  });

  it('stops at sign-out and starts again at sign-in', async () => {
    foreground = 'steam.exe';
    const { store } = signedInStore();
    const stop = startActivityPoll(store);
    await vi.advanceTimersByTimeAsync(0);
    const asked = () =>
      window.__ZEPHRO_HOST__ ? vi.mocked(window.__ZEPHRO_HOST__.invoke).mock.calls.length : 0;
    expect(asked()).toBe(1);

    store.getState().setCurrentUser(null);
    await vi.advanceTimersByTimeAsync(3 * ACTIVITY_POLL_MS);
    expect(asked()).toBe(1);

    store
      .getState()
      .setCurrentUser({ id: 'u1', name: 'Ann', avatar: '', avatarFrame: '', banner: '' });
    await vi.advanceTimersByTimeAsync(0);
    expect(asked()).toBe(2);
    stop();
  });

  it('runs nothing outside the host', async () => {
    removeFakeHost();
    foreground = 'cs2';
    const { store } = signedInStore();
    startActivityPoll(store)();
    await vi.advanceTimersByTimeAsync(ACTIVITY_POLL_MS);
    expect(store.getState().myActivity).toBe('');
  });
});
