import type { VoicePresence } from '../core/store/records';
import type { SliceCreator } from '../core/store/slice';
import { changes, keepIfEqual, ownEntry, withoutKey } from '../core/store/stateChanges';

export interface VoicePresenceActions {
  /** Replaces who is in which voice channel, keyed by user id. */
  setGlobalVoiceState(states: Record<string, VoicePresence>): void;
  /**
   * Records one user's voice presence. With a room, a name and an avatar the entry is
   * replaced (a frame not given keeps the old one); with a room alone only the room changes;
   * without a room the user has left voice.
   */
  updateGlobalVoiceState(
    userId: string,
    roomId: string | null,
    name: string,
    avatar: string,
    frame?: string,
  ): void;
}

declare module '../core/store/slice' {
  // eslint-disable-next-line @typescript-eslint/no-empty-object-type -- adds this slice to the store
  interface AppStore extends VoicePresenceActions {}
}

function sameEntry(a: VoicePresence, b: VoicePresence): boolean {
  return a.roomId === b.roomId && a.name === b.name && a.avatar === b.avatar && a.frame === b.frame;
}

export const createVoicePresenceSlice: SliceCreator<VoicePresenceActions> = (set) => ({
  setGlobalVoiceState: (states) =>
    set((state) =>
      changes(state, { globalVoiceStates: keepIfEqual(state.globalVoiceStates, states) }),
    ),

  updateGlobalVoiceState: (userId, roomId, name, avatar, frame) =>
    set((state) => {
      const current = ownEntry(state.globalVoiceStates, userId);
      let next: VoicePresence | undefined;
      if (roomId && name && avatar) {
        next = { roomId, name, avatar, frame: frame ?? current?.frame ?? '' };
      } else if (roomId && current) {
        next = { ...current, roomId };
      }
      if (next === undefined) {
        if (current === undefined) return state;
        return { globalVoiceStates: withoutKey(state.globalVoiceStates, userId) };
      }
      if (current && sameEntry(current, next)) return state;
      return { globalVoiceStates: { ...state.globalVoiceStates, [userId]: next } };
    }),
});
