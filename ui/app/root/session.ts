import type { StoreApi } from 'zustand';
import { generatedAvatarUrl } from '../../core/generatedAvatar';
import { isJsonObject } from '../../core/json';
import type { WireUser } from '../../core/service/api/wire';
import type { AppStore } from '../../core/store/slice';
import type { CurrentUser } from '../../core/store/records';

export const UNKNOWN_USER_NAME = 'Unknown';

/** True for a reply's `user` that names an account: without an id nobody is signed in. */
export function isAccountUser(user: unknown): user is WireUser {
  return isJsonObject(user) && typeof user.id === 'string' && user.id !== '';
}

/**
 * The signed-in user from the service's `user` object. A missing nickname falls back to the
 * given name, a missing avatar to the generated avatar of the resulting name.
 */
export function currentUserFromWire(user: WireUser, fallbackName: string): CurrentUser {
  const name = user.nickname || fallbackName;
  return {
    id: user.id,
    name,
    avatar: user.avatar || generatedAvatarUrl(name),
    avatarFrame: user.avatarFrame ?? '',
    banner: user.banner ?? '',
  };
}

/**
 * Makes the account the signed-in user: its record, its custom status, and a fresh load of
 * the friend lists and server invitations (not awaited; their failures are only logged).
 */
export function enterSession(store: StoreApi<AppStore>, user: WireUser, fallbackName: string) {
  const actions = store.getState();
  actions.setCurrentUser(currentUserFromWire(user, fallbackName));
  actions.setMyCustomStatus(user.customStatus ?? '');
  void actions.refreshFriends();
  void actions.refreshServerInvites();
}
