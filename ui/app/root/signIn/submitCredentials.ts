import type { StoreApi } from 'zustand';
import type { UiTextKey } from '../../../core/i18n/catalogue';
import type { AppStore } from '../../../core/store/slice';
import type { RootServices } from '../rootServices';
import { UNKNOWN_USER_NAME, enterSession, isAccountUser } from '../session';

export type SignInMode = 'login' | 'register';

export interface Credentials {
  /** Used in registration mode only. */
  nickname: string;
  email: string;
  password: string;
}

export interface SubmitDeps extends Pick<RootServices, 'api' | 'token'> {
  store: StoreApi<AppStore>;
  text(key: UiTextKey): string;
}

/** A registration is sent only with a nickname that is more than white space. */
export function hasNickname(credentials: Credentials): boolean {
  return credentials.nickname.trim() !== '';
}

/**
 * Signs in, or registers and signs in, with the credentials as typed (the nickname trimmed).
 * Resolves to the error text to show the user, or to "" once the user is signed in.
 */
export async function submitCredentials(
  { api, token, store, text }: SubmitDeps,
  mode: SignInMode,
  credentials: Credentials,
): Promise<string> {
  const nickname = credentials.nickname.trim();
  if (mode === 'register' && !nickname) return text('nicknameRequired');
  try {
    const reply =
      mode === 'register'
        ? await api.register(nickname, credentials.email, credentials.password)
        : await api.login(credentials.email, credentials.password);
    if (!reply.token || !isAccountUser(reply.user)) return text('authError');
    await token.set(reply.token);
    enterSession(store, reply.user, mode === 'register' ? nickname : UNKNOWN_USER_NAME);
    return '';
  } catch (error) {
    return (error instanceof Error && error.message) || text('authError');
  }
}
