import { loadToken, storedTokenHint } from '../../core/service/token';
import { preloadMainLayout } from './mainLayout/lazyMainLayout';

/**
 * The stored sign-in token, read as the first thing the entry evaluates: the storage read and
 * its decryption, and for a stored sign-in the main layout's code, then overlap the rest of
 * the script's evaluation and the first draw instead of following them. A profile that noted
 * a stored sign-in does not wait for the read to start fetching that code. The entry imports
 * this module before any other.
 */
if (storedTokenHint() === 'yes') void preloadMainLayout();

export const storedToken: Promise<string | null> = loadToken().then((token) => {
  if (token) void preloadMainLayout();
  return token;
});
