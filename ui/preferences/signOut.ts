import { setToken } from '../core/service/token';
import type { AppStore, SliceCreator } from '../core/store/slice';

/**
 * What belongs to this computer rather than to whoever was signed in: it outlives a session.
 * Everything else in the store (lists, messages, read marks, presence, per-user volumes) is
 * the signed-in user's and goes with them.
 */
const KEPT_ACROSS_SESSIONS = [
  'closeBehavior',
  'audioSettings',
  'micMuted',
  'language',
  'theme',
  'toasts',
] as const satisfies readonly (keyof AppStore)[];

export interface SignOutActions {
  /**
   * Forgets the signed-in user and everything of theirs in the store, keeping this computer's
   * preferences: the state of a window where nobody has signed in yet.
   */
  endSession(): void;
  /**
   * Ends the session on this device: the service is asked to revoke the token (without
   * waiting: a failure never keeps anyone signed in), the token leaves protected storage and
   * the session ends. With the current user gone, the voice connection, the microphone and
   * the gateway close and the sign-in screen shows. Resolves once the service has answered,
   * or failed to.
   */
  signOut(): Promise<void>;
}

declare module '../core/store/slice' {
  // eslint-disable-next-line @typescript-eslint/no-empty-object-type -- adds this slice to the store
  interface AppStore extends SignOutActions {}
}

/** A state with nobody signed in that keeps this computer's preferences. */
function signedOutState(initial: AppStore, current: AppStore): AppStore {
  const kept = Object.fromEntries(KEPT_ACROSS_SESSIONS.map((field) => [field, current[field]]));
  return { ...initial, ...kept };
}

export const createSignOutSlice: SliceCreator<SignOutActions> = (
  set,
  get,
  { api, initialState },
) => ({
  endSession: () => set(signedOutState(initialState(), get()), true),

  async signOut() {
    // The request takes the token with it now, before it is forgotten below.
    const revoked = api.logout();
    void setToken(null);
    get().endSession();
    try {
      await revoked;
    } catch (error) {
      console.warn('logout failed:', error instanceof Error ? error.message : error);
    }
  },
});
