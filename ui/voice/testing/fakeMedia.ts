import { vi } from 'vitest';
import type { CallServices } from '../call/voiceSession';
import type { MediaServerRoom, MediaServerRoomEvents } from '../call/mediaServerRoom';

/** A captured or received track: only `enabled` and `stop` matter to the call. */
export class FakeTrack {
  enabled = true;
  stopped = false;
  constructor(readonly kind: 'audio' | 'video' = 'audio') {}
  stop() {
    this.stopped = true;
  }
}

export function fakeStream(tracks: FakeTrack[] = [new FakeTrack()]): MediaStream {
  return {
    getTracks: () => tracks,
    getAudioTracks: () => tracks.filter((track) => track.kind === 'audio'),
  } as unknown as MediaStream;
}

/** jsdom has no MediaStream: enough of one for streams built from a single track. */
export class StubMediaStream {
  constructor(readonly tracks: unknown[] = []) {}
  getTracks() {
    return this.tracks;
  }
}

/**
 * A peer connection driven by the test: descriptions resolve at once, added candidates are
 * recorded, and events are fired by hand.
 */
export class FakePeerConnection {
  static created: FakePeerConnection[] = [];
  localDescription: RTCSessionDescriptionInit | null = null;
  remoteDescription: RTCSessionDescriptionInit | null = null;
  connectionState: RTCPeerConnectionState = 'new';
  closed = false;
  readonly tracks: unknown[] = [];
  readonly candidates: RTCIceCandidateInit[] = [];
  ontrack: ((event: { streams: MediaStream[]; track: unknown }) => void) | null = null;
  onicecandidate: ((event: { candidate: { toJSON(): object } | null }) => void) | null = null;
  onconnectionstatechange: (() => void) | null = null;

  constructor(readonly configuration: RTCConfiguration) {
    FakePeerConnection.created.push(this);
  }
  addTrack(track: unknown) {
    this.tracks.push(track);
  }
  createOffer() {
    return Promise.resolve({
      type: 'offer' as const,
      sdp: `offer-${FakePeerConnection.created.indexOf(this)}`,
    });
  }
  createAnswer() {
    return Promise.resolve({
      type: 'answer' as const,
      sdp: `answer-${FakePeerConnection.created.indexOf(this)}`,
    });
  }
  setLocalDescription(description: RTCSessionDescriptionInit) {
    this.localDescription = description;
    return Promise.resolve();
  }
  setRemoteDescription(description: RTCSessionDescriptionInit) {
    this.remoteDescription = description;
    return Promise.resolve();
  }
  addIceCandidate(candidate: RTCIceCandidateInit) {
    this.candidates.push(candidate);
    return Promise.resolve();
  }
  close() {
    this.closed = true;
  }
  changeState(state: RTCPeerConnectionState) {
    this.connectionState = state;
    this.onconnectionstatechange?.();
  }
}

/** An audio graph that records gains; its analyser reports the level the test sets. */
export function fakeAudioContext() {
  const gains: { gain: { value: number }; disconnect: ReturnType<typeof vi.fn> }[] = [];
  const analyser = {
    fftSize: 2048,
    level: 0,
    get frequencyBinCount() {
      return this.fftSize / 2;
    },
    getByteFrequencyData(bins: Uint8Array) {
      bins.fill(this.level);
    },
    connect: vi.fn(),
  };
  const node = () => ({ connect: vi.fn(), disconnect: vi.fn() });
  const context = {
    state: 'running',
    destination: {},
    createMediaStreamSource: vi.fn(node),
    createGain: () => {
      const gain = { ...node(), gain: { value: 1 } };
      gains.push(gain);
      return gain;
    },
    createAnalyser: () => analyser,
    resume: () => Promise.resolve(),
    close: vi.fn(() => Promise.resolve()),
  };
  return { context: context as unknown as AudioContext, gains, analyser };
}

/** A media-server room whose connect answers as the test says; events are fired by hand. */
export class FakeMediaServerRoom implements MediaServerRoom {
  connected = false;
  publishing = false;
  published: MediaStreamTrack[] = [];
  microphoneEnabled: boolean[] = [];
  disconnects = 0;
  participants: { identity: string; name?: string; metadata?: string }[] = [];
  connectResults: (Error | null)[] = [];
  connectCalls = 0;
  publishError: Error | null = null;

  constructor(readonly events: MediaServerRoomEvents) {}

  connect() {
    this.connectCalls += 1;
    const error = this.connectResults.shift() ?? null;
    if (error) {
      // As the LiveKit client does, a failed attempt also reports a disconnect.
      this.events.disconnected();
      return Promise.reject(error);
    }
    this.connected = true;
    return Promise.resolve();
  }
  isConnected() {
    return this.connected;
  }
  remoteParticipants() {
    return this.participants;
  }
  isPublishing() {
    return this.publishing;
  }
  publishMicrophone(track: MediaStreamTrack) {
    if (this.publishError) return Promise.reject(this.publishError);
    this.published.push(track);
    this.publishing = true;
    return Promise.resolve();
  }
  setMicrophoneEnabled(enabled: boolean) {
    this.microphoneEnabled.push(enabled);
    return Promise.resolve();
  }
  disconnect() {
    this.disconnects += 1;
    this.connected = false;
    return Promise.resolve();
  }
}

/** Call services over fakes; the microphone answers with `stream` unless told to fail. */
export function fakeCallServices(options: { microphone?: () => Promise<MediaStream> } = {}) {
  const audio = fakeAudioContext();
  const rooms: FakeMediaServerRoom[] = [];
  let configureRoom: (room: FakeMediaServerRoom) => void = () => undefined;
  const stream = fakeStream();
  const detectors: { stop: ReturnType<typeof vi.fn>; onLevel(speaking: boolean): void }[] = [];
  const services: CallServices = {
    acquireMicrophone: vi.fn(options.microphone ?? (() => Promise.resolve(stream))),
    createPeerConnection: (configuration) =>
      new FakePeerConnection(configuration) as unknown as RTCPeerConnection,
    iceServers: [{ urls: 'stun:ice.test:3478' }],
    createAudioContext: () => audio.context,
    startDetector: (detectorOptions) => {
      const detector = { stop: vi.fn(), onLevel: detectorOptions.onLevel };
      detectors.push(detector);
      return detector;
    },
    createMediaServerRoom: (events) => {
      const room = new FakeMediaServerRoom(events);
      configureRoom(room);
      rooms.push(room);
      return Promise.resolve(room);
    },
    now: () => Date.now(),
  };
  return {
    services,
    stream,
    audio,
    rooms,
    detectors,
    onRoomCreated(configure: (room: FakeMediaServerRoom) => void) {
      configureRoom = configure;
    },
  };
}
