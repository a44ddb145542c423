/** What a call shows of itself; replaced whole on every change. */
export interface CallSnapshot {
  /** The user is speaking. */
  isSpeaking: boolean;
  /** Each participant's connection state; "connected" for everyone on the media server. */
  peerConnectionStates: Record<string, string>;
  /** Participants the user muted locally. */
  mutedUsers: Record<string, boolean>;
}

export const IDLE_CALL: CallSnapshot = {
  isSpeaking: false,
  peerConnectionStates: {},
  mutedUsers: {},
};
