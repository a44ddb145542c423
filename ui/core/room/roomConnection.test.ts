// @vitest-environment node
import { fakeSocketOpener, type FakeGatewaySocket } from '../testing/fakeGatewaySocket';
import { BACKUP_NODE, ME, PRIMARY_NODE } from '../../app/testing/gatewayHarness';
import { ServiceEndpoints } from '../service/endpoints';
import { createTestStore } from '../../app/testing/testStore';
import {
  DENIED_TEXT,
  ROOM_RECONNECT_MS,
  RoomConnection,
  type RoomMediaPath,
  type RoomMode,
} from './roomConnection';

const OTHER_USER = { ...ME, id: 'other' };

function setUp(mode: RoomMode = 'text') {
  const store = createTestStore();
  store.setState({ currentUser: ME });
  const endpoints = new ServiceEndpoints(PRIMARY_NODE);
  endpoints.setNodeList([PRIMARY_NODE, BACKUP_NODE]);
  const opener = fakeSocketOpener();
  const media: RoomMediaPath = { handle: vi.fn(), socketClosed: vi.fn(), tearDown: vi.fn() };
  const createMediaPath = vi.fn(() => media);
  const connection = new RoomConnection('room-1', mode, {
    store,
    endpoints,
    openSocket: opener.open,
    token: () => 'token-1',
    createMediaPath,
  });
  return { store, endpoints, opener, connection, media, createMediaPath };
}

/** Opens the socket and answers the identification: the room is joined. */
function join(socket: FakeGatewaySocket) {
  socket.accept();
  socket.deliver({ type: 'Identified' });
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('RoomConnection', () => {
  it('identifies with the stored token, joins the room, then sends chat into it', () => {
    const { opener, connection } = setUp();
    connection.start();
    const socket = opener.latest();
    expect(socket.url).toBe('ws://n1.test/ws');

    // Nothing goes out before the socket is open: the message is dropped, not queued.
    expect(connection.sendChat('too early')).toBe(false);
    join(socket);
    expect(connection.sendChat('hello')).toBe(true);
    connection.sendChat('yes', 'm1');
    connection.editMessage('m2', 'fixed');
    connection.deleteMessage('m3');

    expect(socket.sent).toEqual([
      { type: 'Identify', token: 'token-1' },
      { type: 'JoinRoom', room_id: 'room-1' },
      { type: 'ChatMessage', text: 'hello' },
      { type: 'ChatMessage', text: 'yes', reply_to: 'm1' },
      { type: 'EditMessage', message_id: 'm2', new_text: 'fixed' },
      { type: 'DeleteMessage', message_id: 'm3' },
    ]);
  });

  it('opens a new socket 2000 ms after each loss, and joins again', () => {
    const { opener, connection } = setUp();
    connection.start();
    join(opener.latest());

    for (const lost of [1, 2]) {
      opener.latest().drop();
      vi.advanceTimersByTime(ROOM_RECONNECT_MS - 1);
      expect(opener.sockets).toHaveLength(lost);
      vi.advanceTimersByTime(1);
      expect(opener.sockets).toHaveLength(lost + 1);
    }
    // A socket that never opened is retried the same way.
    opener.latest().drop();
    vi.advanceTimersByTime(ROOM_RECONNECT_MS);
    join(opener.latest());
    expect(opener.latest().sentTypes()).toEqual(['Identify', 'JoinRoom']);
  });

  it.each([
    [
      'another user signs in',
      (s: ReturnType<typeof setUp>) => s.store.getState().setCurrentUser(OTHER_USER),
    ],
    [
      'the service node changes',
      (s: ReturnType<typeof setUp>) => s.endpoints.selectNode(BACKUP_NODE),
    ],
  ])('leaves the room and starts afresh when %s', (_case, change) => {
    const setup = setUp();
    setup.connection.start();
    const first = setup.opener.latest();
    join(first);

    change(setup);

    expect(first.sentTypes().at(-1)).toBe('LeaveRoom');
    expect(first.state).toBe('closed');
    expect(setup.opener.sockets).toHaveLength(2);
    expect(setup.opener.latest().url).toBe(setup.endpoints.gatewayUrl());
  });

  it('starts afresh on a new profile record of the same user only when the user changes', () => {
    const { store, opener, connection } = setUp();
    connection.start();

    store.getState().setCurrentUser({ ...ME, name: 'Renamed' });
    expect(opener.sockets).toHaveLength(1);

    store.getState().setCurrentUser(null);
    vi.advanceTimersByTime(ROOM_RECONNECT_MS * 3);
    expect(opener.sockets).toHaveLength(1);
    expect(opener.latest().state).toBe('closed');

    store.getState().setCurrentUser(ME);
    expect(opener.sockets).toHaveLength(2);
  });

  it('once stopped, leaves the room, ignores its old socket and never reconnects', () => {
    const { store, opener, connection } = setUp();
    connection.start();
    const socket = opener.latest();
    join(socket);

    connection.stop();
    socket.deliver({ type: 'ChatDenied', message: 'late' });
    vi.advanceTimersByTime(ROOM_RECONNECT_MS * 3);
    store.getState().setCurrentUser(OTHER_USER);

    expect(socket.sentTypes()).toEqual(['Identify', 'JoinRoom', 'LeaveRoom']);
    expect(opener.sockets).toHaveLength(1);
    expect(store.getState().toasts).toEqual([]);
    expect(connection.sendChat('after the end')).toBe(false);
  });

  it.each([
    [{ type: 'ChatDenied', message: 'Слишком часто' }, 'Слишком часто'],
    [{ type: 'VoiceDenied' }, DENIED_TEXT],
    [{ type: 'ChatDenied', message: '' }, DENIED_TEXT],
  ])('shows the refusal %j as an error toast', (frame, text) => {
    const { store, opener, connection } = setUp();
    connection.start();
    join(opener.latest());

    opener.latest().deliver(frame);

    expect(store.getState().toasts).toEqual([expect.objectContaining({ text, type: 'error' })]);
  });

  it('in text mode has no media side and leaves the voice participants alone', () => {
    const { store, opener, connection, createMediaPath } = setUp('text');
    const participants = [{ id: 'u9', name: 'Vo', avatar: '', avatarFrame: '' }];
    store.setState({ usersInRoom: participants });
    connection.start();
    join(opener.latest());

    opener.latest().deliver({ type: 'RoomUsers', users: [] });
    opener.latest().drop();

    expect(createMediaPath).not.toHaveBeenCalled();
    expect(store.getState().usersInRoom).toBe(participants);
  });

  it('in voice mode hands participant and signalling frames to its media side', () => {
    const { store, opener, connection, media, createMediaPath } = setUp('voice');
    connection.start();
    const socket = opener.latest();
    join(socket);
    const offer = { type: 'Offer', sender: 'u2', sdp: 'v=0' };

    socket.deliver(offer);
    socket.deliver({ type: 'SomethingElse' });
    socket.drop();
    expect(createMediaPath).toHaveBeenCalledWith(
      expect.objectContaining({ roomId: 'room-1', userId: 'me' }),
    );
    expect(media.handle).toHaveBeenCalledExactlyOnceWith(offer);
    expect(media.socketClosed).toHaveBeenCalledOnce();

    // A change of the audio settings rejoins the room with a fresh media side.
    store.setState({ audioSettings: { ...store.getState().audioSettings, micVolume: 50 } });
    expect(media.tearDown).toHaveBeenCalledOnce();
    expect(createMediaPath).toHaveBeenCalledTimes(2);
  });
});
