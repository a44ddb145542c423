import type { ServiceEndpoints } from '../../core/service/endpoints';
import type { ServiceApi } from '../../core/service/serviceApi';
import type { AppStoreHook } from '../../core/store/slice';

/** The stored sign-in token, as the root reads and writes it. */
export interface TokenAccess {
  /** Reads the token from protected storage; null when nobody is signed in. */
  load(): Promise<string | null>;
  /** Makes a token current (null removes it); storing it runs in the background. */
  set(token: string | null): Promise<void>;
}

/** What the application root works with; the entry point passes the process-wide ones. */
export interface RootServices {
  store: AppStoreHook;
  api: Pick<ServiceApi, 'me' | 'login' | 'register'>;
  endpoints: ServiceEndpoints;
  token: TokenAccess;
}
