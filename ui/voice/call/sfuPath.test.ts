import { ME } from '../../app/testing/gatewayHarness';
import { settle, startCall, user } from '../testing/callHarness';
import { FakeTrack } from '../testing/fakeMedia';
import { SFU_FAILED_TEXT, SFU_RETRY_DELAY_MS } from './sfuPath';

const TOKEN = { type: 'VoiceToken', url: 'ws://127.0.0.1:7880', token: 'jwt' };

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  document.body.innerHTML = '';
});

/** A token whose room fails both tries; resolves once the fall-back has happened. */
async function failingToken(setup: ReturnType<typeof startCall>) {
  setup.onRoomCreated((room) => {
    room.connectResults = [new Error('refused'), new Error('refused again')];
  });
  setup.socket.deliver(TOKEN);
  await settle();
  await vi.advanceTimersByTimeAsync(SFU_RETRY_DELAY_MS);
  await settle();
}

/** Every media-server failure toast shown so far, including those that already timed out. */
function watchFailureToasts(setup: ReturnType<typeof startCall>) {
  const shown: string[] = [];
  setup.store.subscribe((state, previous) => {
    for (const toast of state.toasts) {
      if (!previous.toasts.includes(toast) && toast.text.startsWith(SFU_FAILED_TEXT)) {
        shown.push(toast.text);
      }
    }
  });
  return shown;
}

describe('media-server path', () => {
  it('two failed tries fall back to the mesh path by joining again, with one toast', async () => {
    const setup = startCall();
    const toasts = watchFailureToasts(setup);
    await failingToken(setup);

    expect(setup.rooms[0]?.connectCalls).toBe(2);
    expect(toasts).toEqual([`${SFU_FAILED_TEXT}refused again`]);
    expect(setup.socket.sentTypes().filter((type) => type === 'JoinRoom')).toHaveLength(2);

    // Back on the mesh path, signalling is handled again.
    setup.socket.deliver({ type: 'RoomUsers', users: [user('bo')] });
    await settle();
    expect(setup.sent('Offer')).toHaveLength(1);
  });

  it('ignores tokens for 30 s after a failure, shows one toast a minute, and success clears it', async () => {
    const setup = startCall();
    const toasts = watchFailureToasts(setup);
    await failingToken(setup);

    await vi.advanceTimersByTimeAsync(10_000);
    setup.socket.deliver(TOKEN);
    await settle();
    expect(setup.rooms).toHaveLength(1);

    await vi.advanceTimersByTimeAsync(21_000);
    await failingToken(setup);
    expect(setup.rooms).toHaveLength(2);
    expect(toasts).toHaveLength(1);

    await vi.advanceTimersByTimeAsync(31_000);
    setup.onRoomCreated(() => undefined);
    setup.socket.deliver(TOKEN);
    await settle();
    expect(setup.rooms[2]?.connected).toBe(true);

    // The success forgot the failure: after a drop the next token is honoured at once.
    setup.rooms[2]?.events.disconnected();
    setup.socket.deliver(TOKEN);
    await settle();
    expect(setup.rooms).toHaveLength(4);
  });

  it('moves the call to the media server: mesh closed, microphone published once, participants listed', async () => {
    const setup = startCall();
    setup.socket.deliver({ type: 'RoomUsers', users: [user('bo')] });
    await settle();
    setup.onRoomCreated((room) => {
      room.participants = [
        { identity: 'bo', name: 'Bo', metadata: '{"avatar":"bo.png","frame":"gold"}' },
        { identity: 'cy', name: '', metadata: 'not json' },
      ];
    });
    setup.socket.deliver(TOKEN);
    await settle();

    const room = setup.rooms[0];
    expect(setup.peers()[0]?.closed).toBe(true);
    expect(room?.published).toHaveLength(1);
    expect(setup.store.getState().usersInRoom).toEqual([
      { id: 'bo', name: 'BO', avatar: '', avatarFrame: '' },
      { id: 'cy', name: 'cy', avatar: '', avatarFrame: '' },
    ]);
    expect(setup.call.getSnapshot().peerConnectionStates).toEqual({ cy: 'connected' });

    // Mesh signalling is ignored meanwhile.
    setup.socket.deliver({ type: 'RoomUsers', users: [user('di')] });
    setup.socket.deliver({ type: 'Offer', sender: 'di', sdp: 'x' });
    await settle();
    expect(setup.peers()).toHaveLength(1);

    room?.events.trackSubscribed(
      {
        kind: 'audio',
        mediaStreamTrack: new FakeTrack() as unknown as MediaStreamTrack,
        attach: vi.fn(),
        attachedElements: [],
      },
      { identity: 'cy' },
    );
    expect(document.getElementById('peer-audio-cy')).not.toBeNull();
    room?.events.participantDisconnected({ identity: 'cy' });
    expect(document.getElementById('peer-audio-cy')).toBeNull();
    expect(setup.store.getState().usersInRoom.map(({ id }) => id)).toEqual(['bo']);
  });

  it('after the room socket drops and rejoins, the participants are listed again from the media server', async () => {
    const setup = startCall();
    setup.onRoomCreated((room) => (room.participants = [{ identity: 'bo', name: 'Bo' }]));
    setup.socket.deliver(TOKEN);
    await settle();

    setup.socket.drop();
    expect(setup.store.getState().usersInRoom).toEqual([]);
    await vi.advanceTimersByTimeAsync(2000);
    const rejoined = setup.opener.latest();
    expect(rejoined).not.toBe(setup.socket);
    rejoined.accept();
    rejoined.deliver({ type: 'Identified' });
    rejoined.deliver({ type: 'RoomUsers', users: [user('bo')] });
    await settle();

    expect(setup.rooms).toHaveLength(1);
    expect(setup.store.getState().usersInRoom.map(({ id }) => id)).toEqual(['bo']);
  });

  it('without a microphone the user still listens and is told publishing failed', async () => {
    const setup = startCall({ microphone: () => Promise.reject(new Error('NotAllowedError')) });
    setup.onRoomCreated((room) => (room.participants = [{ identity: 'bo', name: 'Bo' }]));
    setup.socket.deliver(TOKEN);
    await settle();

    expect(setup.store.getState().toasts.map(({ text }) => text)).toContain(
      'Микрофон не опубликован: NotAllowedError. Вы можете слышать собеседников.',
    );
    expect(setup.store.getState().usersInRoom.map(({ id }) => id)).toEqual(['bo']);
  });

  it('mute follows to the server; own speaking shows only while unmuted', async () => {
    const setup = startCall();
    setup.socket.deliver(TOKEN);
    await settle();
    const room = setup.rooms[0];

    room?.events.activeSpeakersChanged([{ identity: ME.id }]);
    expect(setup.call.getSnapshot().isSpeaking).toBe(true);
    setup.call.setMuted(true);
    expect(room?.microphoneEnabled).toEqual([false]);
    room?.events.activeSpeakersChanged([{ identity: ME.id }]);
    expect(setup.call.getSnapshot().isSpeaking).toBe(false);
  });

  it('a server disconnect rejoins while the call lasts, and sends nothing during teardown', async () => {
    const setup = startCall();
    setup.socket.deliver(TOKEN);
    await settle();
    setup.rooms[0]?.events.disconnected();
    expect(setup.socket.sentTypes().filter((type) => type === 'JoinRoom')).toHaveLength(2);

    setup.socket.deliver(TOKEN);
    await settle();
    const sentBefore = setup.socket.sent.length;
    setup.call.stop();
    setup.rooms[1]?.events.disconnected();
    expect(setup.rooms[1]?.disconnects).toBe(1);
    expect(setup.socket.sent.slice(sentBefore).map(({ type }) => type)).toEqual(['LeaveRoom']);
  });
});
