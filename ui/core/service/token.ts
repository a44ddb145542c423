import { isInsideHost } from '../host/bridge';
import { createBrowserTokenVault } from './token/browserTokenVault';
import { hostTokenVault } from './token/hostTokenVault';
import { TokenKeeper } from './token/tokenKeeper';

const browserTokenVault = createBrowserTokenVault();
const keeper = new TokenKeeper(() => (isInsideHost() ? hostTokenVault : browserTokenVault));

/** Reads the stored sign-in token into memory; the root awaits it before its sign-in check. */
export function loadToken(): Promise<string | null> {
  return keeper.load();
}

/** The sign-in token, or null when nobody is signed in (or before {@link loadToken}). */
export function getToken(): string | null {
  return keeper.get();
}

/** Stores the token (null or "" removes it); resolves once the storage has it. */
export async function setToken(token: string | null | undefined): Promise<void> {
  await keeper.set(token);
}
