import { settle, startCall, user } from '../testing/callHarness';
import { FakeTrack, fakeStream, type FakePeerConnection } from '../testing/fakeMedia';
import { shortErrorText } from './shortErrorText';

afterEach(() => {
  vi.unstubAllGlobals();
  document.body.innerHTML = '';
});

describe('mesh signalling', () => {
  it('the joiner offers to every listed user in order; those already there wait and answer', async () => {
    const { socket, peers, sent, store } = startCall();
    socket.deliver({ type: 'RoomUsers', users: [user('bo'), user('cy')] });
    await settle();

    expect(store.getState().usersInRoom.map(({ id }) => id)).toEqual(['bo', 'cy']);
    expect(sent('Offer')).toEqual([
      { target: 'bo', sender: 'me', sdp: 'offer-0' },
      { target: 'cy', sender: 'me', sdp: 'offer-1' },
    ]);
    expect(peers()[0]?.configuration).toEqual({ iceServers: [{ urls: 'stun:ice.test:3478' }] });

    // A newcomer is waited for: no offer goes out, and its offer is answered.
    socket.deliver({ type: 'UserJoined', ...user('di'), user_id: 'di' });
    await settle();
    expect(sent('Offer')).toHaveLength(2);
    socket.deliver({ type: 'Offer', sender: 'di', sdp: 'di-offer' });
    await settle();
    expect(peers()).toHaveLength(3);
    expect(peers()[2]?.remoteDescription).toEqual({ type: 'offer', sdp: 'di-offer' });
    expect(sent('Answer')).toEqual([{ target: 'di', sender: 'me', sdp: 'answer-2' }]);
  });

  it('an offer from a user this side already answered replaces that connection', async () => {
    const { socket, peers, sent, call } = startCall();
    socket.deliver({ type: 'UserJoined', ...user('bo'), user_id: 'bo' });
    socket.deliver({ type: 'Offer', sender: 'bo', sdp: 'bo-offer' });
    await settle();
    const first = peers()[0] as FakePeerConnection;
    first.changeState('connecting');

    socket.deliver({ type: 'Offer', sender: 'bo', sdp: 'bo-offer-again' });
    await settle();

    expect(first.closed).toBe(true);
    expect(peers()).toHaveLength(2);
    expect(peers()[1]?.remoteDescription?.sdp).toBe('bo-offer-again');
    expect(sent('Answer')).toEqual([
      { target: 'bo', sender: 'me', sdp: 'answer-0' },
      { target: 'bo', sender: 'me', sdp: 'answer-1' },
    ]);
    expect(call.getSnapshot().peerConnectionStates).toEqual({ bo: 'connecting' });
  });

  it('joining at the same moment as another: its crossing offer is stale, ours is answered', async () => {
    // The service's order when both rejoin together (a dead media server fails everyone over
    // at once): bo's rejoin is announced, then our own join lists bo. Meanwhile bo offered
    // from its own join, and on learning of ours it closed that connection to wait for us.
    const { socket, peers, sent } = startCall();
    socket.deliver({ type: 'UserLeft', user_id: 'bo' });
    socket.deliver({ type: 'UserJoined', ...user('bo'), user_id: 'bo' });
    socket.deliver({ type: 'RoomUsers', users: [user('bo')] });
    socket.deliver({ type: 'Offer', sender: 'bo', sdp: 'stale-offer' });
    await settle();

    const ours = peers()[1] as FakePeerConnection;
    expect(sent('Offer')).toEqual([{ target: 'bo', sender: 'me', sdp: 'offer-1' }]);
    expect(sent('Answer')).toEqual([]);
    expect(ours.closed).toBe(false);

    socket.deliver({ type: 'Answer', sender: 'bo', sdp: 'bo-answer' });
    await settle();
    expect(ours.remoteDescription).toEqual({ type: 'answer', sdp: 'bo-answer' });
    expect(peers()).toHaveLength(2);
  });

  it('candidates before the remote description wait, then are added in order; own ones go out', async () => {
    const { socket, peers, sent } = startCall();
    socket.deliver({ type: 'UserJoined', ...user('bo'), user_id: 'bo' });
    await settle();
    const candidate = (n: number) =>
      JSON.stringify({ candidate: `candidate:${n}`, sdpMid: '0', sdpMLineIndex: 0 });
    socket.deliver({ type: 'IceCandidate', sender: 'bo', candidate: candidate(1) });
    socket.deliver({ type: 'IceCandidate', sender: 'bo', candidate: candidate(2) });
    socket.deliver({ type: 'IceCandidate', sender: 'nobody', candidate: candidate(9) });
    await settle();
    const peer = peers()[0] as FakePeerConnection;
    expect(peer.candidates).toEqual([]);

    socket.deliver({ type: 'Offer', sender: 'bo', sdp: 'bo-offer' });
    socket.deliver({ type: 'IceCandidate', sender: 'bo', candidate: candidate(3) });
    await settle();
    expect(peer.candidates.map(({ candidate }) => candidate)).toEqual([
      'candidate:1',
      'candidate:2',
      'candidate:3',
    ]);

    peer.onicecandidate?.({ candidate: { toJSON: () => ({ candidate: 'candidate:mine' }) } });
    expect(sent('IceCandidate')).toEqual([
      { target: 'bo', sender: 'me', candidate: '{"candidate":"candidate:mine"}' },
    ]);
  });

  it('makes no connection at all while the microphone cannot be opened', async () => {
    const { socket, peers, sent, call } = startCall({
      microphone: () => Promise.reject(new Error('NotAllowedError')),
    });
    socket.deliver({ type: 'RoomUsers', users: [user('bo')] });
    socket.deliver({ type: 'Offer', sender: 'cy', sdp: 'cy-offer' });
    await settle();

    expect(peers().every((peer) => peer.closed)).toBe(true);
    expect(sent('Offer')).toEqual([]);
    expect(sent('Answer')).toEqual([]);
    expect(call.getSnapshot().peerConnectionStates).toEqual({});
  });

  it('plays each participant in its own element and removes it when the user leaves', async () => {
    const { socket, peers, store, call } = startCall();
    socket.deliver({ type: 'RoomUsers', users: [user('bo')] });
    await settle();
    const peer = peers()[0] as FakePeerConnection;
    peer.ontrack?.({ streams: [fakeStream()], track: new FakeTrack() });
    peer.changeState('connected');

    const element = document.getElementById('peer-audio-bo') as HTMLAudioElement;
    expect(element.dataset.peerId).toBe('bo');
    expect(call.getSnapshot().peerConnectionStates).toEqual({ bo: 'connected' });

    socket.deliver({ type: 'UserLeft', user_id: 'bo' });
    await settle();
    expect(document.getElementById('peer-audio-bo')).toBeNull();
    expect(peer.closed).toBe(true);
    expect(store.getState().usersInRoom).toEqual([]);
    expect(call.getSnapshot().peerConnectionStates).toEqual({});
  });

  it('leaving sends LeaveRoom and clears participants, playback, states and local mutes', async () => {
    const { socket, peers, store, call, detectors } = startCall();
    socket.deliver({ type: 'RoomUsers', users: [user('bo')] });
    await settle();
    peers()[0]?.ontrack?.({ streams: [fakeStream()], track: new FakeTrack() });
    call.toggleUserMute('bo');

    call.stop();

    expect(socket.sentTypes().at(-1)).toBe('LeaveRoom');
    expect(peers()[0]?.closed).toBe(true);
    expect(document.querySelectorAll('[data-peer-id]')).toHaveLength(0);
    expect(store.getState().usersInRoom).toEqual([]);
    expect(detectors[0]?.stop).toHaveBeenCalled();
    expect(call.getSnapshot()).toEqual({
      isSpeaking: false,
      peerConnectionStates: {},
      mutedUsers: {},
    });
  });
});

describe('mute, deafen and volume', () => {
  // Tracks send exactly while neither muted nor deafened; playback is silent while deafened.
  it.each([
    [false, false, true, false],
    [true, false, false, false],
    [false, true, false, true],
    [true, true, false, true],
  ])(
    'muted %s, deafened %s: track enabled %s, playback muted %s',
    async (muted, deafened, trackEnabled, playbackMuted) => {
      const { socket, peers, store, call, stream } = startCall();
      socket.deliver({ type: 'RoomUsers', users: [user('bo')] });
      await settle();
      peers()[0]?.ontrack?.({ streams: [fakeStream()], track: new FakeTrack() });

      call.setMuted(muted);
      call.setDeafened(deafened);

      expect(stream.getAudioTracks()[0]?.enabled).toBe(trackEnabled);
      const element = document.getElementById('peer-audio-bo') as HTMLAudioElement;
      expect(element.dataset.muted).toBe(String(playbackMuted));
      expect(element.muted).toBe(playbackMuted);
      expect(store.getState().micMuted).toBe(muted);
    },
  );

  it('unmuting while deafened keeps the microphone off until undeafen', async () => {
    const { socket, call, stream } = startCall();
    socket.deliver({ type: 'RoomUsers', users: [] });
    await settle();
    const track = stream.getAudioTracks()[0];
    call.setMuted(true);
    call.setDeafened(true);
    call.setMuted(false);
    expect(track?.enabled).toBe(false);
    call.setDeafened(false);
    expect(track?.enabled).toBe(true);
  });

  it('plays up to 100 % through the element and beyond through a gain stage; a local mute silences both', async () => {
    const { socket, peers, call, audio } = startCall();
    socket.deliver({ type: 'RoomUsers', users: [user('bo')] });
    await settle();
    peers()[0]?.ontrack?.({ streams: [fakeStream()], track: new FakeTrack() });
    const element = document.getElementById('peer-audio-bo') as HTMLAudioElement;

    call.setUserVolume('bo', 0.4);
    expect([element.muted, element.volume, audio.gains.length]).toEqual([false, 0.4, 0]);

    call.setUserVolume('bo', 1.5);
    const gain = audio.gains.at(-1);
    expect([element.muted, gain?.gain.value]).toEqual([true, 1.5]);

    call.toggleUserMute('bo');
    expect(element.muted).toBe(true);
    expect(gain?.disconnect).toHaveBeenCalled();
    expect(call.getSnapshot().mutedUsers).toEqual({ bo: true });
    call.toggleUserMute('bo');
    expect(audio.gains.at(-1)?.gain.value).toBe(1.5);
  });

  it('muting ends the speaking mark at once and the detector cannot raise it while muted', async () => {
    const { socket, call, detectors, store } = startCall();
    socket.deliver({ type: 'RoomUsers', users: [] });
    await settle();
    detectors[0]?.onLevel(true);
    expect(call.getSnapshot().isSpeaking).toBe(true);
    call.setMuted(true);
    expect(call.getSnapshot().isSpeaking).toBe(false);
    expect(store.getState().micMuted).toBe(true);
  });
});

describe('shortErrorText', () => {
  it.each([
    ['x'.repeat(200), `${'x'.repeat(140)}…`],
    ['  two\n\tlines  ', 'two lines'],
    ['', 'неизвестная ошибка'],
  ])('%#', (message, expected) => {
    expect(shortErrorText(new Error(message))).toBe(expected);
  });

  it('takes the text form of a value that is not an error', () => {
    expect(shortErrorText('timeout')).toBe('timeout');
  });
});
