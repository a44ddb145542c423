import type { CurrentUser } from '../store/records';
import { installFakeHost, removeFakeHost, type FakeHost } from '../testing/fakeHost';
import { decideChatNotification, type ChatEvent } from './chatNotification';

const ME: CurrentUser = { id: 'me', name: 'Al', avatar: '', avatarFrame: '', banner: '' };

function event(fields: Partial<ChatEvent> = {}): ChatEvent {
  return { userId: 'u2', channelId: 'c1', text: 'hello', name: 'Bo', avatar: 'bo.png', ...fields };
}

describe('decideChatNotification', () => {
  it.each<[string, Partial<ChatEvent>, CurrentUser, boolean]>([
    ['a direct message to the user', { channelId: 'dm_me_u2' }, ME, true],
    ['a direct room that does not name the user', { channelId: 'dm_u2_u3' }, ME, false],
    ['a mention in a direct room of others', { channelId: 'dm_u2_u3', text: 'hi @al' }, ME, true],
    ['a mention, ignoring case, inside a longer name', { text: 'hi @ALEX' }, ME, true],
    ['a channel message without a mention', { text: 'hi al' }, ME, false],
    ['the user’s own direct message', { userId: 'me', channelId: 'dm_me_u2' }, ME, false],
    ['a message without an author', { userId: '', channelId: 'dm_me_u2' }, ME, false],
    ['any "@" for a user without a name', { text: 'mail me @ home' }, { ...ME, name: '' }, false],
  ])('%s: %s', (_case, fields, me, notifies) => {
    expect(decideChatNotification(event(fields), me) !== null).toBe(notifies);
  });

  it('titles the notice with the sender, or "Zephro" without one', () => {
    expect(decideChatNotification(event({ channelId: 'dm_me_u2' }), ME)).toEqual({
      title: 'Bo',
      body: 'hello',
      channelId: 'dm_me_u2',
      avatar: 'bo.png',
    });
    expect(decideChatNotification(event({ name: '', text: '@al' }), ME)?.title).toBe('Zephro');
  });
});

describe('showChatNotice', () => {
  const notice = { title: 'Bo', body: 'hello', channelId: 'dm_me_u2', avatar: 'bo.png' };
  let host: FakeHost | undefined;

  // Bridge start keeps the window flags for the page's lifetime: each test loads it afresh.
  async function load(options: { hidden: boolean; permission?: boolean }) {
    vi.resetModules();
    const { startBridge } = await import('../host/bridgeStart');
    await startBridge({ requestNotificationPermission: async () => options.permission ?? false });
    if (options.hidden) host?.emit('zephro-window-hidden', null);
    return import('./chatNotification');
  }

  const notification = vi.fn();

  beforeEach(() => {
    notification.mockReset();
    vi.stubGlobal('Notification', notification);
  });

  afterEach(() => {
    removeFakeHost();
    host = undefined;
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
  });

  it('asks nothing outside the host', async () => {
    const { showChatNotice } = await load({ hidden: false });
    await showChatNotice(notice);
    expect(notification).not.toHaveBeenCalled();
  });

  it('asks nothing while the window is in sight', async () => {
    host = installFakeHost();
    const { showChatNotice } = await load({ hidden: false });
    await showChatNotice(notice);
    expect(host.invoke).not.toHaveBeenCalledWith('notify_chat', expect.anything());
  });

  it('asks the host for a toast with the texts cut, once the window is hidden', async () => {
    host = installFakeHost();
    const { showChatNotice } = await load({ hidden: true });
    await showChatNotice({ ...notice, title: 'Б'.repeat(70), body: 'x'.repeat(200) });
    expect(host.invoke).toHaveBeenCalledWith('notify_chat', {
      title: 'Б'.repeat(60),
      body: 'x'.repeat(140),
      channelId: 'dm_me_u2',
      avatar: 'bo.png',
    });
    expect(notification).not.toHaveBeenCalled();
  });

  it('counts a minimised window, which the page sees as hidden, as out of sight', async () => {
    host = installFakeHost();
    vi.spyOn(document, 'visibilityState', 'get').mockReturnValue('hidden');
    const { showChatNotice } = await load({ hidden: false });
    await showChatNotice(notice);
    expect(host.invoke).toHaveBeenCalledWith('notify_chat', expect.anything());
  });

  it.each([
    [true, [['Bo', { body: 'hello', icon: 'bo.png' }]]],
    [false, []],
  ])(
    'falls back to a plain notification when the host refuses, if permitted (%s)',
    async (permission, expected) => {
      host = installFakeHost((command) =>
        command === 'notify_chat'
          ? Promise.reject(new Error('unknown command'))
          : Promise.resolve(null),
      );
      const { showChatNotice } = await load({ hidden: true, permission });
      await showChatNotice(notice);
      expect(notification.mock.calls).toEqual(expected);
    },
  );

  it('leaves the icon out of the fallback for a sender without an avatar', async () => {
    host = installFakeHost(() => Promise.reject(new Error('unknown command')));
    const { showChatNotice } = await load({ hidden: true, permission: true });
    await showChatNotice({ ...notice, avatar: '' });
    expect(notification.mock.calls).toEqual([['Bo', { body: 'hello' }]]);
  });
});
