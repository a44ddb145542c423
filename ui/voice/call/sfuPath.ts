import { textField } from '../../core/service/api/wireFields';
import { parseJsonObject } from '../../core/json';
import type { RoomLink } from '../../core/room/roomConnection';
import type { AppStoreHook } from '../../core/store/slice';
import type { RoomUser } from '../../core/store/records';
import type { RemotePlayback } from '../audio/remotePlayback';
import type {
  CreateMediaServerRoom,
  MediaServerParticipant,
  MediaServerRoom,
  MediaServerRoomEvents,
} from './mediaServerRoom';
import type { ProfileCache } from './profileCache';
import { shortErrorText } from './shortErrorText';

/** After a failed attempt the room's tokens are ignored this long: the mesh path serves meanwhile. */
export const SFU_COOLDOWN_MS = 30_000;
/** At most one media-server failure toast per room this often. */
export const SFU_TOAST_INTERVAL_MS = 60_000;
export const SFU_CONNECT_TRIES = 2;
export const SFU_RETRY_DELAY_MS = 2500;

export const SFU_FAILED_TEXT = 'Не удалось подключиться к голосовому серверу (SFU): ';

/** What the media-server path uses of the call it serves. */
export interface SfuHost {
  link: RoomLink;
  store: AppStoreHook;
  playback: RemotePlayback;
  profiles: ProfileCache;
  iceServers: RTCIceServer[];
  createRoom: CreateMediaServerRoom;
  now(): number;
  /** Closes every mesh peer connection: the media server carries the audio from now on. */
  closeMesh(): void;
  localStream(): Promise<MediaStream>;
  setPeerState(userId: string, state: string | null): void;
  setSpeaking(speaking: boolean): void;
}

/** The avatar and frame a participant's metadata names; garbled metadata names none. */
function metadataProfile(metadata: string | undefined) {
  const parsed = parseJsonObject(metadata ?? '');
  return { avatar: textField(parsed, 'avatar'), frame: textField(parsed, 'frame') };
}

const wait = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

/**
 * The call's media-server side: honours a `VoiceToken` unless the room failed within the last
 * 30 s, moves the audio from the peer connections to the media server, and falls back to the
 * peer connections by joining the room again when the server cannot be reached or goes away.
 */
export class SfuPath {
  /** Set while the media server carries the call: mesh signalling is ignored meanwhile. */
  active = false;
  private room: MediaServerRoom | null = null;
  /** The room got through: only then does its loss mean the call must rejoin. */
  private roomConnected = false;
  private lastFailure = 0;
  private lastToast = Number.NEGATIVE_INFINITY;

  constructor(private readonly host: SfuHost) {}

  /** Whether a token would be honoured now. */
  honours(url: string, token: string): boolean {
    return url !== '' && token !== '' && this.lastFailure + SFU_COOLDOWN_MS <= this.host.now();
  }

  async handleToken(url: string, token: string): Promise<void> {
    if (!this.honours(url, token) || this.room || this.active) return;
    const { host } = this;
    this.active = true;
    host.closeMesh();
    let room: MediaServerRoom;
    try {
      room = await host.createRoom(this.events());
    } catch (error) {
      this.fail(error);
      return;
    }
    if (!host.link.isActive() || !this.active) {
      void room.disconnect().catch(() => undefined);
      return;
    }
    this.room = room;
    let lastError: unknown;
    for (let attempt = 1; attempt <= SFU_CONNECT_TRIES; attempt += 1) {
      if (attempt > 1) await wait(SFU_RETRY_DELAY_MS);
      if (this.room !== room) return;
      try {
        await room.connect(url, token, host.iceServers);
        if (this.room !== room) return;
        this.connected(room);
        return;
      } catch (error) {
        lastError = error;
        console.warn(`livekit connect failed (attempt ${attempt}/${SFU_CONNECT_TRIES}):`, error);
      }
    }
    if (this.room === room) this.fail(lastError);
  }

  /** Mute and unmute reach the media server's microphone while connected. */
  setMicrophoneEnabled(enabled: boolean): void {
    if (this.room?.isConnected())
      void this.room.setMicrophoneEnabled(enabled).catch(() => undefined);
  }

  tearDown(): void {
    this.active = false;
    const room = this.room;
    this.room = null;
    this.roomConnected = false;
    void room?.disconnect().catch(() => undefined);
    this.lastFailure = 0;
    this.lastToast = Number.NEGATIVE_INFINITY;
  }

  private fail(error: unknown): void {
    const { host } = this;
    this.room = null;
    this.roomConnected = false;
    this.active = false;
    const now = host.now();
    this.lastFailure = now;
    if (this.lastToast + SFU_TOAST_INTERVAL_MS <= now) {
      this.lastToast = now;
      host.store
        .getState()
        .pushToast({ text: SFU_FAILED_TEXT + shortErrorText(error), type: 'error' });
    }
    if (host.link.isActive()) host.link.rejoin();
  }

  private connected(room: MediaServerRoom): void {
    this.roomConnected = true;
    this.lastFailure = 0;
    void this.publishMicrophone(room);
    this.listParticipants();
  }

  /**
   * Adds the media-server room's participants to the call's list. The list empties when the room
   * socket drops while media keeps flowing; the rejoin's `RoomUsers` calls this to refill it.
   */
  listParticipants(): void {
    if (!this.room || !this.roomConnected) return;
    for (const participant of this.room.remoteParticipants()) this.addParticipant(participant);
  }

  private async publishMicrophone(room: MediaServerRoom): Promise<void> {
    const { store } = this.host;
    try {
      const stream = await this.host.localStream();
      for (const track of stream.getAudioTracks()) {
        if (room.isPublishing()) break;
        await room.publishMicrophone(track);
      }
    } catch (error) {
      console.warn('livekit mic publish failed:', error);
      store.getState().pushToast({
        text: `Микрофон не опубликован: ${shortErrorText(error)}. Вы можете слышать собеседников.`,
        type: 'error',
      });
    }
  }

  private addParticipant(participant: MediaServerParticipant): void {
    const { store, profiles } = this.host;
    const id = participant.identity;
    if (!id || store.getState().usersInRoom.some((user) => user.id === id)) return;
    const cached = profiles.get(id);
    const fromMetadata = metadataProfile(participant.metadata);
    const entry: RoomUser = {
      id,
      name: participant.name || id,
      avatar: cached?.avatar || fromMetadata.avatar,
      avatarFrame: cached?.frame || fromMetadata.frame,
    };
    store.getState().setUsersInRoom([...store.getState().usersInRoom, entry]);
    this.host.setPeerState(id, 'connected');
  }

  private events(): MediaServerRoomEvents {
    const { host } = this;
    return {
      trackSubscribed: (track, participant) => {
        if (track.kind !== 'audio' || !host.link.isActive()) return;
        const element = host.playback.element(participant.identity);
        track.attach(element);
        host.playback.play(participant.identity, new MediaStream([track.mediaStreamTrack]));
      },
      trackUnsubscribed: (track) => {
        if (track.kind !== 'audio') return;
        for (const element of track.attachedElements) {
          const userId = element.dataset.peerId;
          if (userId) host.playback.remove(userId);
          else element.remove();
        }
      },
      participantConnected: (participant) => this.addParticipant(participant),
      participantDisconnected: (participant) => {
        const id = participant.identity;
        const { usersInRoom, setUsersInRoom } = host.store.getState();
        setUsersInRoom(usersInRoom.filter((user) => user.id !== id));
        host.setPeerState(id, null);
        host.playback.remove(id);
      },
      activeSpeakersChanged: (speakers) => {
        const { currentUser, micMuted } = host.store.getState();
        host.setSpeaking(
          currentUser !== null &&
            !micMuted &&
            speakers.some((speaker) => speaker.identity === currentUser.id),
        );
      },
      disconnected: () => {
        // The library also reports a failed connect attempt this way: the retries handle that.
        if (!this.roomConnected) return;
        this.roomConnected = false;
        host.playback.removeAll();
        this.room = null;
        if (this.active && host.link.isActive()) {
          this.active = false;
          host.store.getState().setUsersInRoom([]);
          host.link.rejoin();
        }
      },
    };
  }
}
