// The call's local audio fields, apart from their actions: the store is created with them.

export interface LocalAudioState {
  micMuted: boolean;
  /** Keyed by user id: playback gain from 0 to 1.5; 1 when absent. */
  userVolumes: Record<string, number>;
}

export function initialLocalAudioState(): LocalAudioState {
  return { micMuted: false, userVolumes: {} };
}
