import type { LocalAudioState } from './localAudioState';
import type { AudioSettings, RoomUser } from '../core/store/records';
import type { SliceCreator } from '../core/store/slice';
import { changes, keepIfEqual, withEntry } from '../core/store/stateChanges';

/** Playback gain of one participant: silent at 0, amplified up to half again at the top. */
export const MIN_USER_VOLUME = 0;
export const MAX_USER_VOLUME = 1.5;

export interface LocalAudioActions {
  /** Merges the given fields into the audio settings. */
  setAudioSettings(settings: Partial<AudioSettings>): void;
  setMicMuted(muted: boolean): void;
  setDeafened(deafened: boolean): void;
  /** Stores one participant's playback gain, held between 0 and 1.5. */
  setUserVolume(userId: string, volume: number): void;
  /** Replaces the participants of the joined voice channel. */
  setUsersInRoom(users: RoomUser[]): void;
}

declare module '../core/store/slice' {
  interface AppStore extends LocalAudioState, LocalAudioActions {}
}

export function clampUserVolume(volume: number): number {
  if (Number.isNaN(volume)) return 1;
  return Math.min(MAX_USER_VOLUME, Math.max(MIN_USER_VOLUME, volume));
}

export const createLocalAudioSlice: SliceCreator<LocalAudioActions> = (set) => ({
  setAudioSettings: (settings) =>
    set((state) =>
      changes(state, {
        audioSettings: keepIfEqual(state.audioSettings, { ...state.audioSettings, ...settings }),
      }),
    ),

  setMicMuted: (muted) => set((state) => changes(state, { micMuted: muted })),

  setDeafened: (deafened) => set((state) => changes(state, { deafened })),

  setUserVolume: (userId, volume) =>
    set((state) =>
      changes(state, {
        userVolumes: withEntry(state.userVolumes, userId, clampUserVolume(volume)),
      }),
    ),

  setUsersInRoom: (users) =>
    set((state) => changes(state, { usersInRoom: keepIfEqual(state.usersInRoom, users) })),
});
