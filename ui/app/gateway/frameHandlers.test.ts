// @vitest-environment node
import type { FakeGatewaySocket } from '../../core/testing/fakeGatewaySocket';
import { ME, startTestGateway } from '../testing/gatewayHarness';
import {
  channel,
  member,
  message,
  server,
  wireServer,
  allMessages,
} from '../../core/testing/records';
import type { ServiceApi } from '../../core/service/serviceApi';
import { TYPING_MARK_LIFETIME_MS } from '../../core/gateway/gatewayConnection';
import { groupByRoom } from '../../core/store/roomMessages';

const NOW = new Date(2025, 0, 15, 12, 0, 0).getTime();

let gateway: ReturnType<typeof startTestGateway>;
let socket: FakeGatewaySocket;

function start(api: Partial<ServiceApi> = {}) {
  gateway = startTestGateway(api);
  socket = gateway.signInLive();
}

const state = () => gateway.store.getState();
const toastTexts = () => state().toasts.map(({ text, type }) => [type, text]);

beforeEach(() => {
  vi.useFakeTimers({ now: NOW });
});

afterEach(() => {
  gateway.stop();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('ChatMessage', () => {
  const wire = {
    type: 'ChatMessage',
    id: 'm1',
    user_id: 'u2',
    name: 'Bo',
    avatar: 'https://cdn.example/bo.png',
    avatar_frame: 'gold',
    text: 'hi @al',
    timestamp: 1000,
    channel_id: 'c1',
    reply_to: 'm0',
  };

  it('adds the message record and hands another user’s message to the notifications', () => {
    start();
    socket.deliver(wire);

    expect(allMessages(state().messagesByRoom)).toEqual([
      message('m1', 'c1', {
        avatarFrame: 'gold',
        text: 'hi @al',
        timestamp: 1000,
        replyTo: 'm0',
      }),
    ]);
    expect(gateway.notifyChatMessage).toHaveBeenCalledWith(
      {
        userId: 'u2',
        channelId: 'c1',
        text: 'hi @al',
        name: 'Bo',
        avatar: 'https://cdn.example/bo.png',
      },
      ME,
    );
  });

  it('drops a message without an id, and dates one without a time by its arrival', () => {
    start();
    const before = state();
    socket.deliver({ ...wire, id: undefined });
    socket.deliver({ ...wire, id: '' });
    expect(state()).toBe(before);

    socket.deliver({ ...wire, timestamp: undefined });
    expect(allMessages(state().messagesByRoom).map(({ id, timestamp }) => [id, timestamp])).toEqual(
      [['m1', NOW]],
    );
  });

  it('marks the user’s own message as theirs and raises no notification for it', () => {
    start();
    socket.deliver({ ...wire, user_id: ME.id });
    socket.deliver({ ...wire, id: 'm2', user_id: '' });

    expect(allMessages(state().messagesByRoom).map(({ isSelf }) => isSelf)).toEqual([true, false]);
    expect(gateway.notifyChatMessage).not.toHaveBeenCalled();
  });

  it('removes the author’s typing mark in that room only', () => {
    start();
    socket.deliver({ type: 'Typing', channel_id: 'c1', user_id: 'u2', at: NOW });
    socket.deliver({ type: 'Typing', channel_id: 'c2', user_id: 'u2', at: NOW });
    socket.deliver(wire);

    expect(state().typingUsers).toEqual({
      c1: {},
      c2: { u2: { name: 'Кто-то', avatar: '', at: NOW } },
    });
  });
});

describe('Typing', () => {
  it('ignores the user’s own typing and typing without a room', () => {
    start();
    const before = state();
    socket.deliver({ type: 'Typing', channel_id: 'c1', user_id: ME.id, at: NOW });
    socket.deliver({ type: 'Typing', user_id: 'u2', at: NOW });
    expect(state()).toBe(before);
  });

  it('removes a mark without a time 5000 ms after it arrived', async () => {
    start();
    socket.deliver({ type: 'Typing', channel_id: 'c1', user_id: 'u2', name: 'Bo', avatar: 'a' });
    expect(state().typingUsers).toEqual({ c1: { u2: { name: 'Bo', avatar: 'a', at: NOW } } });

    await vi.advanceTimersByTimeAsync(TYPING_MARK_LIFETIME_MS - 1);
    expect(state().typingUsers.c1).toHaveProperty('u2');
    await vi.advanceTimersByTimeAsync(1);
    expect(state().typingUsers).toEqual({ c1: {} });
  });

  it('leaves a newer mark alone when the older one expires', async () => {
    start();
    socket.deliver({ type: 'Typing', channel_id: 'c1', user_id: 'u2', at: NOW });
    await vi.advanceTimersByTimeAsync(2500);
    socket.deliver({ type: 'Typing', channel_id: 'c1', user_id: 'u2', at: NOW + 2500 });

    await vi.advanceTimersByTimeAsync(2500);
    expect(state().typingUsers.c1?.u2?.at).toBe(NOW + 2500);
    await vi.advanceTimersByTimeAsync(2500);
    expect(state().typingUsers).toEqual({ c1: {} });
  });
});

describe('notices', () => {
  it.each([
    [
      { type: 'ServerInviteAccepted', to_name: 'Bo' },
      ['success', 'Bo принял(а) приглашение на сервер'],
    ],
    [
      { type: 'ServerInviteDeclined', to_name: 'Bo' },
      ['info', 'Bo отклонил(а) приглашение на сервер'],
    ],
    [
      { type: 'ServerTimedOut', server_name: 'Клуб', until: NOW - 60000 },
      ['error', 'Вы в тайм-ауте на сервере «Клуб» — примерно 1 мин.'],
    ],
    [
      { type: 'ServerTimedOut', until: NOW + 60000 },
      ['error', 'Вы в тайм-ауте на сервере — примерно 1 мин.'],
    ],
    [
      { type: 'ServerTimedOut', server_name: 'Клуб', until: NOW + 60001 },
      ['error', 'Вы в тайм-ауте на сервере «Клуб» — примерно 2 мин.'],
    ],
  ])('%o shows %o', (frame, toast) => {
    start();
    socket.deliver(frame);
    expect(toastTexts()).toEqual([toast]);
  });

  it.each([
    [{ type: 'ServerKicked', server_name: 'Клуб' }, 'Вы были исключены с сервера «Клуб»'],
    [{ type: 'ServerKicked' }, 'Вы были исключены с сервера'],
    [
      { type: 'ServerBanned', server_name: 'Клуб', expires_at: 0 },
      'Вы забанены на сервере «Клуб» навсегда',
    ],
    [{ type: 'ServerBanned' }, 'Вы забанены на сервере навсегда'],
    [
      {
        type: 'ServerBanned',
        server_name: 'Клуб',
        expires_at: new Date(2025, 0, 16, 9, 5, 7).getTime(),
      },
      'Вы забанены на сервере «Клуб» до 16.01.2025, 09:05:07',
    ],
  ])('%o reloads the server list and shows the error %o', async (frame, text) => {
    const getServers = vi.fn(() => Promise.resolve({ servers: [wireServer('s1')] }));
    start({ getServers });
    socket.deliver(frame);
    await vi.advanceTimersByTimeAsync(0);
    expect(getServers).toHaveBeenCalledOnce();
    expect(toastTexts()).toEqual([['error', text]]);
  });

  it('reloads the invitations on an invitation and names the inviter and the server', async () => {
    const getServerInvites = vi.fn(() => Promise.resolve({ invites: [] }));
    start({ getServerInvites });
    // Each frame arrives in a task of its own, as the socket's messages do.
    socket.deliver({ type: 'ServerInvite', from_name: 'Bo', server: { name: 'Клуб' } });
    await vi.advanceTimersByTimeAsync(0);
    socket.deliver({ type: 'ServerInvite', from_name: 'Cy', server: 'garbled' });
    await vi.advanceTimersByTimeAsync(0);

    expect(getServerInvites).toHaveBeenCalledTimes(2);
    expect(toastTexts()).toEqual([
      ['info', 'Bo приглашает тебя на сервер «Клуб»'],
      ['info', 'Cy приглашает тебя на сервер «»'],
    ]);
  });
});

describe('refreshes', () => {
  it('reloads the friends only when the change concerns the user', async () => {
    const getFriends = vi.fn(() => Promise.resolve({ friends: [] }));
    const getFriendRequests = vi.fn(() => Promise.resolve({ requests: [] }));
    start({ getFriends, getFriendRequests });

    socket.deliver({ type: 'FriendsChanged', user_id: 'u2' });
    await vi.advanceTimersByTimeAsync(0);
    expect(getFriends).not.toHaveBeenCalled();

    socket.deliver({ type: 'FriendsChanged', user_id: ME.id });
    await vi.advanceTimersByTimeAsync(0);
    expect(getFriends).toHaveBeenCalledOnce();
    expect(getFriendRequests).toHaveBeenCalledOnce();
  });

  it('reloads the roles and members of a server whose roles changed', async () => {
    start({
      getServerRoles: () => Promise.resolve({ roles: [{ id: 'r1', name: 'VIP' }] }),
      getServerMembers: () => Promise.resolve({ members: [{ id: 'u2', nickname: 'Bo' }] }),
    });
    socket.deliver({ type: 'RolesChanged' });
    socket.deliver({ type: 'RolesChanged', server_id: 's1' });
    await vi.advanceTimersByTimeAsync(0);

    expect(state().serverRoles).toEqual({ s1: [{ id: 'r1', name: 'VIP', color: '' }] });
    expect(state().serverMembers.s1?.map(({ name }) => name)).toEqual(['Bo']);
  });

  it('reloads the server list, and the members of a named server, when servers change', async () => {
    const getServers = vi.fn(() => Promise.resolve({ servers: [wireServer('s1')] }));
    const getServerMembers = vi.fn(() => Promise.resolve({ members: [] }));
    start({ getServers, getServerMembers });
    socket.deliver({ type: 'ServersChanged' });
    await vi.advanceTimersByTimeAsync(0);
    socket.deliver({ type: 'ServersChanged', server_id: 's1' });
    await vi.advanceTimersByTimeAsync(0);

    expect(getServers).toHaveBeenCalledTimes(2);
    expect(getServerMembers.mock.calls).toEqual([['s1']]);
  });
});

describe('messages, reactions, pins and reads', () => {
  const pinFrame = {
    type: 'MessagePinned',
    channel_id: 'c1',
    message_id: 'm1',
    user_id: 'u2',
    name: 'Bo',
    avatar: 'https://cdn.example/bo.png',
    text: 'text of m1',
    timestamp: 1000,
  };

  it('pins a message with the time the pin arrived', () => {
    start();
    socket.deliver(pinFrame);
    socket.deliver({ ...pinFrame, message_id: '' });

    expect(state().pinnedMessages).toEqual({
      c1: [
        {
          id: 'm1',
          userId: 'u2',
          name: 'Bo',
          avatar: 'https://cdn.example/bo.png',
          avatarFrame: '',
          text: 'text of m1',
          timestamp: 1000,
          channelId: 'c1',
          pinnedAt: NOW,
        },
      ],
    });
  });

  it('edits by message id, and deletes a message together with its pin', () => {
    start();
    gateway.store.setState({
      messagesByRoom: groupByRoom([message('m1', 'c1'), message('m2', 'c1')]),
    });
    socket.deliver(pinFrame);
    socket.deliver({ ...pinFrame, message_id: 'm2' });

    socket.deliver({ type: 'MessageEdited', message_id: 'm2', new_text: 'edited' });
    socket.deliver({ type: 'MessageEdited', message_id: 'm2' });
    socket.deliver({ type: 'MessageUnpinned', channel_id: 'c1', message_id: 'm2' });
    socket.deliver({ type: 'MessageDeleted', message_id: 'm1', channel_id: 'c1' });

    expect(allMessages(state().messagesByRoom).map(({ id, text }) => [id, text])).toEqual([
      ['m2', 'edited'],
    ]);
    expect(state().pinnedMessages).toEqual({ c1: [] });
  });

  it('applies reactions and other readers’ read marks', () => {
    start();
    gateway.store.setState({ messagesByRoom: groupByRoom([message('m1', 'c1')]) });
    const reaction = { message_id: 'm1', emoji: '👍', user_id: 'u3', name: 'Cy', avatar: '' };

    socket.deliver({ type: 'ReactionAdded', ...reaction });
    socket.deliver({ type: 'ReactionAdded', ...reaction, user_id: ME.id, name: 'Al' });
    expect(allMessages(state().messagesByRoom)[0]?.reactions?.['👍']).toMatchObject({
      count: 2,
      me: true,
    });
    socket.deliver({ type: 'ReactionRemoved', message_id: 'm1', emoji: '👍', user_id: 'u3' });
    expect(allMessages(state().messagesByRoom)[0]?.reactions?.['👍']).toMatchObject({
      count: 1,
      me: true,
    });

    socket.deliver({ type: 'MessageRead', channel_id: 'c1', user_id: 'u2', timestamp: 1500 });
    expect(state().roomReads).toEqual({ c1: { u2: 1500 } });
  });
});

describe('people and voice', () => {
  it('records live status with its defaults and profile changes of known users', () => {
    start();
    gateway.store.setState({
      friendProfiles: [{ id: 'u2', name: 'Bo', avatar: 'b', avatarFrame: 'gold' }],
    });

    socket.deliver({ type: 'UserStatusChanged', user_id: 'u2' });
    socket.deliver({ type: 'UserProfileChanged', user_id: 'u2', name: 'Bob' });

    expect(state().userStatuses).toEqual({
      u2: { status: 'online', activity: '', customStatus: '' },
    });
    expect(state().friendProfiles).toEqual([
      { id: 'u2', name: 'Bob', avatar: 'b', avatarFrame: '' },
    ]);
  });

  it('applies only the appearance fields a member change carries', () => {
    start();
    gateway.store.setState({
      servers: [server('s1', [channel('c1')])],
      serverMembers: {
        s1: [member('u2', { name: 'Bo', serverNick: 'Бо', nickColor: '#111111' })],
      },
    });
    socket.deliver({ type: 'MemberAppearanceChanged', server_id: 's1', user_id: 'u2', color: '' });

    expect(state().serverMembers.s1?.[0]).toMatchObject({ serverNick: 'Бо', nickColor: '' });
  });

  it('replaces the voice presence map and updates single users', () => {
    start();
    socket.deliver({
      type: 'GlobalVoiceState',
      states: [
        { user_id: 'u2', room_id: 'v1', name: 'Bo', avatar: 'b' },
        { user_id: 'u3', room_id: 'v1', name: 'Cy', avatar: 'c', avatar_frame: 'ice' },
        { room_id: 'v1' },
        'garbage',
      ],
    });
    expect(state().globalVoiceStates).toEqual({
      u2: { roomId: 'v1', name: 'Bo', avatar: 'b', frame: '' },
      u3: { roomId: 'v1', name: 'Cy', avatar: 'c', frame: 'ice' },
    });

    socket.deliver({ type: 'VoiceStateUpdate', user_id: 'u2', room_id: '', name: 'Bo' });
    socket.deliver({ type: 'VoiceStateUpdate', user_id: 'u3', room_id: 'v2' });
    expect(state().globalVoiceStates).toEqual({
      u3: { roomId: 'v2', name: 'Cy', avatar: 'c', frame: 'ice' },
    });
  });
});
