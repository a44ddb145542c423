import type { UserReply } from '../../core/service/api/accounts';
import { serviceApi } from '../../core/service/serviceApi';
import { loadToken, storedTokenHint } from '../../core/service/token';
import { preloadMainLayout } from './mainLayout/mainLayoutCode';

/**
 * The start of a start-up with a stored sign-in, run from a script of its own that the page
 * loads ahead of the interface's entry (which imports this module too, so it runs once): the
 * token read, its decryption and the service's answer about it then overlap the loading and
 * evaluation of the entry script and the first draw instead of following them. A profile that
 * noted a stored sign-in starts fetching the main layout's code at once. Nothing here may
 * import React or the store: this script has to stay small to arrive first.
 */
if (storedTokenHint() === 'yes') void preloadMainLayout();

export const storedToken: Promise<string | null> = loadToken();

/**
 * The service's answer about the stored token (null with nothing stored), asked as soon as the
 * token is read. It goes through the one request path, with its bearer token, time-outs and
 * failover, exactly as the start-up check's first attempt would; the check takes it as that
 * attempt, and what it makes of a refusal or an unreachable service is unchanged.
 */
export const storedTokenReply: Promise<UserReply | null> = storedToken.then((token) =>
  token ? serviceApi.me() : null,
);
// Its failure is the check's to handle; until the check takes it, it is not unhandled.
storedTokenReply.catch(() => undefined);
