// @vitest-environment node
import { BACKUP_NODE, ME, startTestGateway } from '../../app/testing/gatewayHarness';
import { GATEWAY_RECONNECT_MS } from './gatewayConnection';

let gateway: ReturnType<typeof startTestGateway>;

beforeEach(() => {
  vi.useFakeTimers();
  gateway = startTestGateway();
});

afterEach(() => {
  gateway.stop();
  vi.useRealTimers();
});

const PRESENCE = ['SetStatus', 'SetActivity', 'SetCustomStatus'];

describe('lifecycle', () => {
  it('stays idle while nobody is signed in', () => {
    expect(gateway.opener.sockets).toEqual([]);
    expect(gateway.store.getState().sendWsMessage).toBeNull();
  });

  it('opens the socket at the current node and identifies first, then offers a sender', () => {
    gateway.store.getState().setCurrentUser(ME);
    const socket = gateway.opener.latest();
    expect(socket.url).toBe('ws://n1.test/ws');
    expect(gateway.store.getState().sendWsMessage).toBeNull();

    socket.accept();

    expect(socket.sent).toEqual([{ type: 'Identify', token: 'token-1' }]);
    gateway.store.getState().sendWsMessage?.({ type: 'Typing', channel_id: 'c1' });
    expect(socket.sentTypes()).toEqual(['Identify', 'Typing']);
  });

  it('sends the stored presence after "Identified", and no resync before any event id', () => {
    gateway.store.getState().setMyStatus('dnd');
    gateway.store.getState().setMyCustomStatus('в отпуске');
    const socket = gateway.signInLive();

    expect(socket.sent.slice(1)).toEqual([
      { type: 'SetStatus', status: 'dnd' },
      { type: 'SetActivity', activity: '' },
      { type: 'SetCustomStatus', custom_status: 'в отпуске' },
    ]);
  });

  it('reconnects 2500 ms after a drop, without back-off, and asks for what it missed', async () => {
    const first = gateway.signInLive();
    first.deliver({ type: 'ResyncDone', ev_id: 9 });
    first.drop();
    expect(gateway.store.getState().sendWsMessage).toBeNull();

    await vi.advanceTimersByTimeAsync(GATEWAY_RECONNECT_MS - 1);
    expect(gateway.opener.sockets).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    const second = gateway.opener.latest();
    expect(gateway.opener.sockets).toHaveLength(2);

    second.drop();
    await vi.advanceTimersByTimeAsync(GATEWAY_RECONNECT_MS);
    const third = gateway.opener.latest();
    expect(gateway.opener.sockets).toHaveLength(3);

    third.accept();
    third.deliver({ type: 'Identified' });
    expect(third.sentTypes()).toEqual(['Identify', ...PRESENCE, 'Resync']);
    expect(third.sent.at(-1)).toEqual({ type: 'Resync', last_seq: 9 });
  });

  it('drops messages sent while the socket is not open, rather than queueing them', async () => {
    const first = gateway.signInLive();
    const sender = gateway.store.getState().sendWsMessage;
    first.state = 'closed';
    sender?.({ type: 'MessageRead', channel_id: 'c1', timestamp: 5 });
    first.drop();
    await vi.advanceTimersByTimeAsync(GATEWAY_RECONNECT_MS);
    gateway.opener.latest().accept();

    expect([...first.sentTypes(), ...gateway.opener.latest().sentTypes()]).not.toContain(
      'MessageRead',
    );
  });

  it('keeps the largest event id whatever the order, and only numeric ones', async () => {
    const socket = gateway.signInLive();
    socket.deliver({ type: 'FriendsChanged', user_id: 'u2', ev_id: 9 });
    socket.deliver({ type: 'FriendsChanged', user_id: 'u2', ev_id: 7 });
    socket.deliver({ type: 'FriendsChanged', user_id: 'u2', ev_id: '12' });
    socket.deliver({ type: 'NotAnEventWeKnow', ev_id: 8 });
    socket.drop();
    await vi.advanceTimersByTimeAsync(GATEWAY_RECONNECT_MS);
    const next = gateway.opener.latest();
    next.accept();
    next.deliver({ type: 'Identified' });

    expect(next.sent.at(-1)).toEqual({ type: 'Resync', last_seq: 9 });
  });

  it('rebuilds on a profile change of the user: presence and a resync follow at once', () => {
    const first = gateway.signInLive();
    first.deliver({ type: 'MessageRead', channel_id: 'c1', user_id: 'u2', timestamp: 1, ev_id: 4 });

    gateway.store.getState().applyUserProfileChange(ME.id, { name: 'Alma' });

    expect(first.state).toBe('closed');
    const second = gateway.opener.latest();
    expect(second).not.toBe(first);
    second.accept();
    second.deliver({ type: 'Identified' });
    expect(second.sentTypes()).toEqual(['Identify', ...PRESENCE, 'Resync']);
    expect(second.sent.at(-1)).toEqual({ type: 'Resync', last_seq: 4 });
  });

  it('moves to the new node when the current one changes, ignoring the old socket', async () => {
    const first = gateway.signInLive();
    gateway.endpoints.selectNode(BACKUP_NODE);

    const second = gateway.opener.latest();
    expect(second.url).toBe('ws://n2.test/ws');
    expect(gateway.store.getState().sendWsMessage).toBeNull();
    second.accept();
    // The old socket's late close and frames belong to a connection that is gone.
    await vi.advanceTimersByTimeAsync(0);
    first.deliver({ type: 'ServerInviteAccepted', to_name: 'Bo' });
    await vi.advanceTimersByTimeAsync(GATEWAY_RECONNECT_MS);

    expect(gateway.opener.sockets).toHaveLength(2);
    expect(gateway.store.getState().sendWsMessage).not.toBeNull();
    expect(gateway.store.getState().toasts).toEqual([]);
  });

  it('forgets the event id at sign-out and does not reconnect for nobody', async () => {
    const first = gateway.signInLive();
    first.deliver({ type: 'ResyncDone', ev_id: 3 });
    gateway.store.getState().setCurrentUser(null);
    await vi.advanceTimersByTimeAsync(GATEWAY_RECONNECT_MS * 2);
    expect(gateway.opener.sockets).toHaveLength(1);

    const second = gateway.signInLive();
    expect(second.sentTypes()).toEqual(['Identify', ...PRESENCE]);
  });

  it('does not reconnect after a drop once the user has signed out meanwhile', async () => {
    const socket = gateway.signInLive();
    socket.drop();
    gateway.store.setState({ currentUser: null });
    await vi.advanceTimersByTimeAsync(GATEWAY_RECONNECT_MS);
    expect(gateway.opener.sockets).toHaveLength(1);
  });

  it('reloads the interface when the service cannot replay what was missed', () => {
    const socket = gateway.signInLive();
    socket.deliver({ type: 'ResyncTooOld' });
    expect(gateway.reloadApp).toHaveBeenCalledOnce();
  });

  it('drops frames that are not JSON objects and stays connected', () => {
    const socket = gateway.signInLive();
    for (const garbage of ['not json', '[1,2]', 'null', '{"type":"toString"}', '{"type":7}']) {
      socket.deliver(garbage);
    }
    socket.deliver({ type: 'ServerInviteDeclined', to_name: 'Bo' });
    expect(socket.state).toBe('open');
    expect(gateway.store.getState().toasts.map(({ text }) => text)).toEqual([
      'Bo отклонил(а) приглашение на сервер',
    ]);
  });

  it('stops for good: closes the socket, clears the sender, opens nothing more', async () => {
    const socket = gateway.signInLive();
    gateway.stop();
    expect(socket.state).toBe('closed');
    expect(gateway.store.getState().sendWsMessage).toBeNull();
    gateway.store.getState().setCurrentUser({ ...ME, name: 'Other' });
    await vi.advanceTimersByTimeAsync(GATEWAY_RECONNECT_MS);
    expect(gateway.opener.sockets).toHaveLength(1);
  });
});
