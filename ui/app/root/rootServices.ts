import type { UserReply } from '../../core/service/api/accounts';
import type { ServiceEndpoints } from '../../core/service/endpoints';
import type { ServiceApi } from '../../core/service/serviceApi';
import type { StoredTokenHint } from '../../core/service/token/storedTokenHint';
import type { AppStoreHook } from '../../core/store/slice';

/** The stored sign-in token, as the root reads and writes it. */
export interface TokenAccess {
  /** Reads the token from protected storage; null when nobody is signed in. */
  load(): Promise<string | null>;
  /** Whether a token is stored, known without reading it; "no" needs no wait for {@link load}. */
  hint(): StoredTokenHint;
  /** Makes a token current (null removes it); storing it runs in the background. */
  set(token: string | null): Promise<void>;
}

/** What the application root works with; the entry point passes the process-wide ones. */
export interface RootServices {
  store: AppStoreHook;
  api: Pick<ServiceApi, 'me' | 'login' | 'register'>;
  endpoints: ServiceEndpoints;
  token: TokenAccess;
  /**
   * The service's answer about the stored token when the page asked for it before the root
   * started (null when it did not); the start-up check takes it as its first attempt.
   */
  storedTokenReply?: () => Promise<UserReply | null>;
}
