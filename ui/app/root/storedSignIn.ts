import { loadToken, storedTokenHint } from '../../core/service/token';
import { preloadMainLayout } from './mainLayout/lazyMainLayout';

/**
 * The stored sign-in token, read as the first thing the entry evaluates: the storage read and
 * its decryption then overlap the rest of the script's evaluation and the first draw instead of
 * following them (the start-up check fetches the main layout's code once it has a token). A
 * profile that noted a stored sign-in starts fetching that code at once. The entry imports this
 * module before any other.
 */
if (storedTokenHint() === 'yes') void preloadMainLayout();

export const storedToken: Promise<string | null> = loadToken();
