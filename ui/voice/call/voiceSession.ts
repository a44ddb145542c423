import { textField } from '../../core/service/api/wireFields';
import { isJsonObject, parseJsonObject, type JsonObject } from '../../core/json';
import type { RoomLink, RoomMediaPath } from '../../core/room/roomConnection';
import type { AppStore, AppStoreHook } from '../../core/store/slice';
import type { RoomUser } from '../../core/store/records';
import { mapRoomUser } from '../../core/service/api/wireMapping';
import { ownEntry } from '../../core/store/stateChanges';
import { RemotePlayback } from '../audio/remotePlayback';
import type { SpeakingDetector, SpeakingDetectorOptions } from '../audio/speakingDetector';
import type { CallSnapshot } from './callSnapshot';
import type { CreateMediaServerRoom } from './mediaServerRoom';
import { ProfileCache } from './profileCache';
import { SfuPath } from './sfuPath';

/** What every call of the application is built with; tests hand in fakes. */
export interface CallServices {
  acquireMicrophone(store: AppStore): Promise<MediaStream>;
  createPeerConnection(configuration: RTCConfiguration): RTCPeerConnection;
  iceServers: RTCIceServer[];
  createAudioContext(): AudioContext;
  startDetector(options: SpeakingDetectorOptions): Pick<SpeakingDetector, 'stop'>;
  createMediaServerRoom: CreateMediaServerRoom;
  now(): number;
}

export interface VoiceSessionOptions {
  link: RoomLink;
  store: AppStoreHook;
  services: CallServices;
  /** Publishes the call's changed state to its views. */
  publish(patch: Partial<CallSnapshot>): void;
  mutedUsers(): Record<string, boolean>;
  /** Told once the session has been torn down. */
  ended(): void;
}

/**
 * The media side of one joined voice room, from join to teardown: the local microphone and
 * speaking detector, one peer connection per participant with the service relaying the
 * signalling (the joiner offers; an incoming offer wins unless it crosses this side's own),
 * playback per participant, and the hand-over to the media server when the service gives a
 * token.
 */
export class VoiceSession implements RoomMediaPath {
  private readonly peers = new Map<string, RTCPeerConnection>();
  private readonly states = new Map<string, string>();
  private readonly pending = new Map<string, RTCIceCandidateInit[]>();
  private readonly profiles = new ProfileCache();
  private readonly playback: RemotePlayback;
  private readonly sfu: SfuPath;
  private readonly unsubscribe: () => void;
  private stream: MediaStream | null = null;
  private detector: Pick<SpeakingDetector, 'stop'> | null = null;
  /** Signalling is handled one frame at a time, so a candidate never overtakes its offer. */
  private queue: Promise<void> = Promise.resolve();

  constructor(private readonly options: VoiceSessionOptions) {
    const { store, services, link } = options;
    this.playback = new RemotePlayback(
      (userId) => this.levelOf(userId),
      services.createAudioContext,
    );
    this.sfu = new SfuPath({
      link,
      store,
      playback: this.playback,
      profiles: this.profiles,
      iceServers: services.iceServers,
      createRoom: services.createMediaServerRoom,
      now: services.now,
      closeMesh: () => this.closeMesh(),
      localStream: () => this.localStream(),
      setPeerState: (userId, state) => this.setPeerState(userId, state),
      setSpeaking: (speaking) => options.publish({ isSpeaking: speaking }),
    });
    this.unsubscribe = store.subscribe((state, previous) => {
      if (state.deafened !== previous.deafened || state.micMuted !== previous.micMuted) {
        this.applyAudibility();
      }
      if (state.userVolumes !== previous.userVolumes) this.playback.applyAll();
    });
    this.localStream().catch((error: unknown) => console.warn('Mic unavailable:', error));
  }

  handle(frame: JsonObject): void {
    const type = textField(frame, 'type');
    if (type === 'VoiceToken') {
      // Not queued: the media-server flag must be up before the next signalling frame is read.
      void this.sfu.handleToken(textField(frame, 'url'), textField(frame, 'token'));
      return;
    }
    this.queue = this.queue
      .then(() => this.process(type, frame))
      .catch((error: unknown) => console.warn('voice signalling failed:', error));
  }

  socketClosed(): void {
    this.options.store.getState().setUsersInRoom([]);
  }

  /** Mutes or unmutes the microphone; muting also ends the speaking mark at once. */
  setMuted(muted: boolean): void {
    this.options.store.getState().setMicMuted(muted);
    this.sfu.setMicrophoneEnabled(!muted);
    if (muted) this.options.publish({ isSpeaking: false });
  }

  /** Applies the local mute and volume of one participant to its playback. */
  refreshPlayback(userId: string): void {
    this.playback.apply(userId);
  }

  tearDown(): void {
    const { store } = this.options;
    this.unsubscribe();
    this.sfu.tearDown();
    this.playback.close();
    store.getState().setUsersInRoom([]);
    for (const peer of this.peers.values()) peer.close();
    this.peers.clear();
    this.states.clear();
    this.pending.clear();
    this.profiles.clear();
    this.detector?.stop();
    this.detector = null;
    this.stream = null;
    this.options.ended();
  }

  private get active(): boolean {
    return this.options.link.isActive();
  }

  private async process(type: string, frame: JsonObject): Promise<void> {
    if (!this.active) return;
    switch (type) {
      case 'RoomUsers':
        return this.roomUsers(frame);
      case 'UserJoined':
        return this.userJoined(frame);
      case 'UserLeft':
        return this.userLeft(textField(frame, 'user_id'));
      case 'Offer':
        if (!this.sfu.active) await this.offer(textField(frame, 'sender'), textField(frame, 'sdp'));
        return;
      case 'Answer':
        if (!this.sfu.active)
          await this.answer(textField(frame, 'sender'), textField(frame, 'sdp'));
        return;
      case 'IceCandidate':
        if (!this.sfu.active) await this.candidate(frame);
        return;
    }
  }

  private async roomUsers(frame: JsonObject): Promise<void> {
    const listed = Array.isArray(frame.users) ? frame.users : [];
    const users = listed
      .filter(isJsonObject)
      .map((entry) => mapRoomUser(entry, 'id'))
      .filter((user): user is RoomUser => user !== null && user.id !== this.options.link.userId);
    for (const user of users) this.profiles.remember(user);
    if (this.sfu.active) {
      this.sfu.listParticipants();
      return;
    }
    this.options.store.getState().setUsersInRoom(users);
    for (const user of users) {
      if (!this.active || this.sfu.active) return;
      await this.connectTo(user.id, true);
    }
  }

  private async userJoined(frame: JsonObject): Promise<void> {
    const user = mapRoomUser(frame, 'user_id');
    if (!user || user.id === this.options.link.userId) return;
    this.profiles.remember(user);
    const { usersInRoom, setUsersInRoom } = this.options.store.getState();
    const known = usersInRoom.some((entry) => entry.id === user.id);
    if (this.sfu.active) {
      if (known) setUsersInRoom(usersInRoom.map((entry) => (entry.id === user.id ? user : entry)));
      return;
    }
    if (!known) setUsersInRoom([...usersInRoom, user]);
    await this.connectTo(user.id, false);
  }

  private userLeft(userId: string): void {
    if (!userId) return;
    this.profiles.forget(userId);
    const { usersInRoom, setUsersInRoom } = this.options.store.getState();
    setUsersInRoom(usersInRoom.filter((user) => user.id !== userId));
    this.dropPeer(userId);
    this.playback.remove(userId);
  }

  private async offer(sender: string, sdp: string): Promise<void> {
    if (!sender) return;
    let peer = this.peers.get(sender);
    if (peer && awaitsAnswer(peer)) {
      // The offers crossed: both sides joined at about the same moment (as when a media server
      // fails everyone over at once) and each found the other listed. The service announced
      // this side's join to the sender after the sender had offered, and the sender then
      // closed that connection to wait for this side's offer. Answering the stale offer would
      // leave each end on a connection the other has closed.
      return;
    }
    if (peer?.localDescription) {
      // An incoming offer wins over a connection already negotiated: the sender starts afresh.
      this.dropPeer(sender);
      peer = undefined;
    }
    peer ??= (await this.connectTo(sender, false)) ?? undefined;
    if (!peer) return;
    try {
      await peer.setRemoteDescription({ type: 'offer', sdp });
      await this.addPendingCandidates(sender, peer);
      const answer = await peer.createAnswer();
      await peer.setLocalDescription(answer);
      this.sendSignal('Answer', sender, { sdp: answer.sdp ?? '' });
    } catch (error) {
      console.warn('answering an offer failed:', error);
    }
  }

  private async answer(sender: string, sdp: string): Promise<void> {
    const peer = this.peers.get(sender);
    if (!peer) return;
    try {
      await peer.setRemoteDescription({ type: 'answer', sdp });
      await this.addPendingCandidates(sender, peer);
    } catch (error) {
      console.warn('taking an answer failed:', error);
    }
  }

  private async candidate(frame: JsonObject): Promise<void> {
    const sender = textField(frame, 'sender');
    const peer = this.peers.get(sender);
    if (!peer) return;
    const candidate = parseJsonObject(textField(frame, 'candidate')) as RTCIceCandidateInit;
    if (peer.remoteDescription) {
      await peer.addIceCandidate(candidate).catch(() => undefined);
    } else {
      this.pending.get(sender)?.push(candidate);
    }
  }

  private async addPendingCandidates(userId: string, peer: RTCPeerConnection): Promise<void> {
    const queued = this.pending.get(userId) ?? [];
    this.pending.set(userId, []);
    for (const candidate of queued) {
      if (peer.remoteDescription) await peer.addIceCandidate(candidate).catch(() => undefined);
    }
  }

  /**
   * A new connection to the participant, this side offering or waiting for the offer. Without
   * a microphone none is made: on this path a user who cannot send hears nobody either.
   */
  private async connectTo(userId: string, offering: boolean): Promise<RTCPeerConnection | null> {
    const { services } = this.options;
    this.peers.get(userId)?.close();
    const peer = services.createPeerConnection({ iceServers: services.iceServers });
    this.peers.set(userId, peer);
    this.pending.set(userId, []);
    this.setPeerState(userId, 'connecting');
    const current = () => this.active && this.peers.get(userId) === peer;

    let stream: MediaStream;
    try {
      stream = await this.localStream();
    } catch (error) {
      console.warn('peer skipped (mic unavailable):', error);
      if (this.peers.get(userId) === peer) this.dropPeer(userId);
      else peer.close();
      return null;
    }
    if (!current()) {
      peer.close();
      return null;
    }
    for (const track of stream.getTracks()) peer.addTrack(track, stream);
    peer.ontrack = (event) => {
      if (current()) this.playback.play(userId, event.streams[0] ?? new MediaStream([event.track]));
    };
    peer.onicecandidate = (event) => {
      if (event.candidate && current()) {
        this.sendSignal('IceCandidate', userId, {
          candidate: JSON.stringify(event.candidate.toJSON()),
        });
      }
    };
    peer.onconnectionstatechange = () => {
      if (current()) this.setPeerState(userId, peer.connectionState);
    };
    if (offering) {
      try {
        const offer = await peer.createOffer();
        await peer.setLocalDescription(offer);
        if (current()) this.sendSignal('Offer', userId, { sdp: offer.sdp ?? '' });
      } catch (error) {
        console.warn('making an offer failed:', error);
      }
    }
    return peer;
  }

  private sendSignal(type: string, target: string, fields: Record<string, string>): void {
    this.options.link.send({ type, target, sender: this.options.link.userId, ...fields });
  }

  /** Closes and forgets one participant's connection, its state and its queued candidates. */
  private dropPeer(userId: string): void {
    this.peers.get(userId)?.close();
    this.peers.delete(userId);
    this.pending.delete(userId);
    this.setPeerState(userId, null);
  }

  private closeMesh(): void {
    for (const peer of this.peers.values()) peer.close();
    this.peers.clear();
    this.pending.clear();
    this.states.clear();
    this.options.publish({ peerConnectionStates: {} });
  }

  private setPeerState(userId: string, state: string | null): void {
    if (state === null) {
      if (!this.states.delete(userId)) return;
    } else {
      if (this.states.get(userId) === state) return;
      this.states.set(userId, state);
    }
    this.options.publish({ peerConnectionStates: Object.fromEntries(this.states) });
  }

  /**
   * The shared microphone, kept from the first time it is obtained. Its tracks follow mute and
   * deafen from the start, and the speaking detector listens to it.
   */
  private async localStream(): Promise<MediaStream> {
    if (this.stream) return this.stream;
    const { store, services, publish } = this.options;
    const stream = await services.acquireMicrophone(store.getState());
    if (!this.active) return stream;
    if (!this.stream) {
      this.stream = stream;
      this.applyAudibility();
      const { audioSettings } = store.getState();
      this.detector ??= services.startDetector({
        stream,
        micVolume: audioSettings.micVolume,
        threshold: audioSettings.voiceThreshold,
        isMuted: () => store.getState().micMuted,
        onLevel: (speaking) => publish({ isSpeaking: speaking }),
      });
    }
    return this.stream;
  }

  /** Tracks send exactly while neither muted nor deafened; playback follows deafen and mutes. */
  private applyAudibility(): void {
    const { micMuted, deafened } = this.options.store.getState();
    for (const track of this.stream?.getAudioTracks() ?? []) track.enabled = !micMuted && !deafened;
    this.playback.applyAll();
  }

  private levelOf(userId: string) {
    const { deafened, userVolumes } = this.options.store.getState();
    return {
      volume: ownEntry(userVolumes, userId) ?? 1,
      muted: deafened || this.options.mutedUsers()[userId] === true,
    };
  }
}

/** This side offered on the connection and waits for the answer. */
function awaitsAnswer(peer: RTCPeerConnection): boolean {
  return peer.localDescription?.type === 'offer' && !peer.remoteDescription;
}
