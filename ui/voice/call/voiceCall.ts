import { RoomConnection, type RoomLink } from '../../core/room/roomConnection';
import type { RoomServices } from '../../core/room/useRoomConnection';
import type { AppStoreHook } from '../../core/store/slice';
import { withoutKey } from '../../core/store/stateChanges';
import { IDLE_CALL, type CallSnapshot } from './callSnapshot';
import { VoiceSession, type CallServices } from './voiceSession';

/**
 * The user's call in one voice room: the room's voice-mode connection, and what the views
 * read and do while it lasts. The connection may rebuild its media side (new node, new audio
 * settings); this object, and the snapshot views subscribe to, outlive those rebuilds.
 */
export class VoiceCall {
  readonly connection: RoomConnection;
  private session: VoiceSession | null = null;
  private snapshot: CallSnapshot = IDLE_CALL;
  private readonly listeners = new Set<() => void>();

  constructor(
    readonly roomId: string,
    private readonly store: AppStoreHook,
    roomServices: RoomServices,
    private readonly services: CallServices,
  ) {
    this.connection = new RoomConnection(roomId, 'voice', {
      ...roomServices,
      store,
      createMediaPath: (link) => this.openSession(link),
    });
  }

  start(): void {
    this.connection.start();
  }

  stop(): void {
    this.connection.stop();
  }

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  getSnapshot = (): CallSnapshot => this.snapshot;

  sendChat(text: string, replyTo?: string): boolean {
    return this.connection.sendChat(text, replyTo);
  }

  setMuted(muted: boolean): void {
    if (this.session) this.session.setMuted(muted);
    else this.store.getState().setMicMuted(muted);
  }

  setDeafened(deafened: boolean): void {
    this.store.getState().setDeafened(deafened);
  }

  toggleUserMute(userId: string): void {
    const { mutedUsers } = this.snapshot;
    this.publish({
      mutedUsers: mutedUsers[userId]
        ? withoutKey(mutedUsers, userId)
        : { ...mutedUsers, [userId]: true },
    });
    this.session?.refreshPlayback(userId);
  }

  /** Stores the participant's volume (0 to 1.5); the playing audio follows at once. */
  setUserVolume(userId: string, volume: number): void {
    this.store.getState().setUserVolume(userId, volume);
  }

  private openSession(link: RoomLink): VoiceSession {
    const session = new VoiceSession({
      link,
      store: this.store,
      services: this.services,
      publish: (patch) => {
        if (this.session === session) this.publish(patch);
      },
      mutedUsers: () => this.snapshot.mutedUsers,
      ended: () => {
        if (this.session !== session) return;
        // Local mutes, states and the speaking mark belong to one join: a rebuild starts clean.
        this.session = null;
        this.publish(IDLE_CALL);
      },
    });
    this.session = session;
    return session;
  }

  private publish(patch: Partial<CallSnapshot>): void {
    const next = { ...this.snapshot, ...patch };
    const same = (Object.keys(patch) as (keyof CallSnapshot)[]).every(
      (key) => JSON.stringify(this.snapshot[key]) === JSON.stringify(next[key]),
    );
    if (same) return;
    this.snapshot = next;
    for (const listener of this.listeners) listener();
  }
}
