import { isInsideHost } from '../host/bridge';
import { createBrowserTokenVault } from './token/browserTokenVault';
import { hostTokenVault } from './token/hostTokenVault';
import type { StoredTokenHint } from './token/storedTokenHint';
import { TokenKeeper } from './token/tokenKeeper';

/** Told to the user when the sign-in could not be kept for the next start. */
export const TOKEN_NOT_SAVED_NOTICE =
  'Не удалось сохранить вход на этом компьютере: при следующем запуске войдите снова';

const browserTokenVault = createBrowserTokenVault();
const notSavedListeners = new Set<() => void>();
const keeper = new TokenKeeper(
  () => (isInsideHost() ? hostTokenVault : browserTokenVault),
  () => notSavedListeners.forEach((listener) => listener()),
);

/** Reads the stored sign-in token into memory; the root awaits it before its sign-in check. */
export function loadToken(): Promise<string | null> {
  return keeper.load();
}

/** Whether a sign-in token is stored, as the profile notes it, without reading the vault. */
export function storedTokenHint(): StoredTokenHint {
  return keeper.storedHint();
}

/** The sign-in token, or null when nobody is signed in (or before {@link loadToken}). */
export function getToken(): string | null {
  return keeper.get();
}

/**
 * Makes the token current at once (null or "" removes it) and stores it in the background:
 * the session never waits on the credential store. Resolves as soon as the token is held.
 */
export async function setToken(token: string | null | undefined): Promise<void> {
  void keeper.set(token);
}

/** Calls `listener` once for every token that could not be stored; returns the unsubscribe. */
export function onTokenNotSaved(listener: () => void): () => void {
  notSavedListeners.add(listener);
  return () => notSavedListeners.delete(listener);
}
