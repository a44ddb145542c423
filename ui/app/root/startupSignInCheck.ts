import type { StoreApi } from 'zustand';
import { RequestError } from '../../core/service/requestError';
import type { AppStore } from '../../core/store/slice';
import type { RootServices, TokenAccess } from './rootServices';
import { UNKNOWN_USER_NAME, enterSession, isAccountUser } from './session';

export const SIGN_IN_CHECK_ATTEMPTS = 4;
/** The wait after a failed attempt is this many milliseconds times the attempt's number. */
export const SIGN_IN_RETRY_STEP_MS = 1200;

export interface StartupSignInCheckDeps extends Pick<RootServices, 'api' | 'storedTokenReply'> {
  token: Pick<TokenAccess, 'load' | 'set'>;
  store: StoreApi<AppStore>;
  wait(ms: number): Promise<void>;
  /** True once the root is gone: from then on nothing the check learns is applied. */
  isCancelled(): boolean;
  /** Told once a stored token is found, before the service is asked about it. */
  onStoredSignIn?(): void;
  /**
   * Told in the same step as the outcome is applied (the user entered or left signed out), so
   * that the root can leave the loading screen in the same draw.
   */
  onOutcome?(): void;
}

/**
 * Restores the signed-in user from the stored token. A token the service refuses (401 or 403)
 * is forgotten; any other failure is retried, and after the last attempt the user stays
 * signed out for this run while the token is kept for the next start. Resolves when the
 * outcome is applied.
 */
export async function runStartupSignInCheck(deps: StartupSignInCheckDeps): Promise<void> {
  const { api, token, storedTokenReply, store, wait, isCancelled, onStoredSignIn, onOutcome } =
    deps;
  const signOut = () => {
    store.getState().setCurrentUser(null);
    onOutcome?.();
  };

  const stored = await token.load();
  if (isCancelled()) return;
  if (!stored) {
    signOut();
    return;
  }
  onStoredSignIn?.();
  // An answer already asked for counts as the first attempt.
  const firstAnswer = async () => (await storedTokenReply?.()) ?? api.me();

  for (let attempt = 1; ; attempt += 1) {
    try {
      const { user } = attempt === 1 ? await firstAnswer() : await api.me();
      if (isCancelled()) return;
      if (!isAccountUser(user)) throw new Error('the reply names no user');
      enterSession(store, user, UNKNOWN_USER_NAME);
      onOutcome?.();
      return;
    } catch (error) {
      if (isCancelled()) return;
      if (error instanceof RequestError && (error.status === 401 || error.status === 403)) {
        await token.set(null);
        // The account is gone or its sign-in has ended: what is kept of it goes too.
        if (isCancelled()) return;
        store.getState().endSession();
        onOutcome?.();
        return;
      }
      console.warn(
        `sign-in check failed (attempt ${attempt} of ${SIGN_IN_CHECK_ATTEMPTS}):`,
        error instanceof Error ? error.message : error,
      );
      if (attempt === SIGN_IN_CHECK_ATTEMPTS) {
        signOut();
        return;
      }
      await wait(SIGN_IN_RETRY_STEP_MS * attempt);
      if (isCancelled()) return;
    }
  }
}
