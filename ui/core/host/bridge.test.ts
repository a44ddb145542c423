import { installFakeHost, removeFakeHost } from '../testing/fakeHost';

// Bridge start keeps module-wide state for the page's lifetime: each test loads it afresh.
async function loadBridge() {
  vi.resetModules();
  return {
    ...(await import('./bridge')),
    ...(await import('./bridgeStart')),
  };
}

afterEach(() => {
  removeFakeHost();
  vi.restoreAllMocks();
});

describe('in a plain browser', () => {
  it('reports no host, calls nothing and subscribes to nothing', async () => {
    const { isInsideHost, callHost, startBridge, isWindowHiddenByHost } = await loadBridge();
    const permission = vi.fn(() => Promise.resolve(true));

    expect(isInsideHost()).toBe(false);
    await expect(callHost('get_startup_invite')).resolves.toBeUndefined();
    await startBridge({ requestNotificationPermission: permission });

    expect(permission).not.toHaveBeenCalled();
    expect(isWindowHiddenByHost()).toBe(false);
  });
});

describe('host calls', () => {
  it('passes the command and its arguments and yields the result', async () => {
    const host = installFakeHost(() => Promise.resolve('Hello, Ann! You have been greeted'));
    const { isInsideHost, callHost } = await loadBridge();

    expect(isInsideHost()).toBe(true);
    await expect(callHost('greet', { name: 'Ann' })).resolves.toBe(
      'Hello, Ann! You have been greeted',
    );
    expect(host.invoke).toHaveBeenCalledWith('greet', { name: 'Ann' });
  });

  it.each([
    ['a rejected call', () => Promise.reject(new Error('unknown command'))],
    [
      'a call that throws',
      () => {
        throw new Error('channel closed');
      },
    ],
  ])('swallows %s and logs only the command name', async (_case, answer) => {
    installFakeHost(answer);
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
    const { callHost } = await loadBridge();

    await expect(callHost('write_clipboard_text', { text: 'private words' })).resolves.toBe(
      undefined,
    );
    expect(warn).toHaveBeenCalledOnce();
    expect(String(warn.mock.calls[0])).toContain('write_clipboard_text');
    expect(String(warn.mock.calls[0])).not.toContain('private words');
  });
});

describe('bridge start', () => {
  it('subscribes to the window and toast events in order and tracks the hidden flag', async () => {
    const host = installFakeHost();
    const { startBridge, isWindowHiddenByHost } = await loadBridge();
    const clicked = vi.fn();

    await startBridge({ onNotificationClicked: clicked });

    expect(host.listen.mock.calls.map(([event]) => event)).toEqual([
      'zephro-window-hidden',
      'zephro-window-shown',
      'zephro-notification-clicked',
    ]);
    host.emit('zephro-window-hidden', null);
    host.emit('zephro-window-hidden', null);
    expect(isWindowHiddenByHost()).toBe(true);
    host.emit('zephro-window-shown', null);
    expect(isWindowHiddenByHost()).toBe(false);

    host.emit('zephro-notification-clicked', 'dm_a_b');
    host.emit('zephro-notification-clicked', 42);
    expect(clicked.mock.calls).toEqual([['dm_a_b'], ['']]);
  });

  it('stops subscribing after a refused subscription, silently, and still asks permission', async () => {
    const host = installFakeHost();
    host.listen.mockImplementation((event) => {
      if (event === 'zephro-window-shown') throw new Error('refused');
      return () => undefined;
    });
    const { startBridge, hasNotificationPermission } = await loadBridge();

    await startBridge({ requestNotificationPermission: () => Promise.resolve(true) });

    expect(host.listen).toHaveBeenCalledTimes(2);
    expect(hasNotificationPermission()).toBe(true);
  });

  it.each([
    ['granted', () => Promise.resolve(true), true],
    ['refused', () => Promise.resolve(false), false],
    ['failing', () => Promise.reject(new Error('no facility')), false],
  ])('keeps the answer of a %s permission step', async (_case, step, expected) => {
    installFakeHost();
    const { startBridge, hasNotificationPermission } = await loadBridge();

    await startBridge({ requestNotificationPermission: step });

    expect(hasNotificationPermission()).toBe(expected);
  });

  it('runs once per page load', async () => {
    const host = installFakeHost();
    const { startBridge } = await loadBridge();

    await startBridge();
    await startBridge();

    expect(host.listen).toHaveBeenCalledTimes(3);
  });
});
