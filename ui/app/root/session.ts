import type { StoreApi } from 'zustand';
import type { WireUser } from '../../core/service/api/wire';
import { hasWireId } from '../../core/service/api/wireFields';
import { mapCurrentUser } from '../../core/service/api/wireMapping';
import type { AppStore } from '../../core/store/slice';

export const UNKNOWN_USER_NAME = 'Unknown';

/** True for a reply's `user` that names an account: without an id nobody is signed in. */
export function isAccountUser(user: unknown): user is WireUser {
  return hasWireId(user);
}

/**
 * Makes the account the signed-in user: its record, its custom status, and a fresh load of
 * the friend lists and server invitations (not awaited; their failures are only logged).
 */
export function enterSession(store: StoreApi<AppStore>, user: WireUser, fallbackName: string) {
  const currentUser = mapCurrentUser(user, fallbackName);
  if (!currentUser) return;
  const actions = store.getState();
  actions.startSession(currentUser, user.customStatus ?? '');
  void actions.refreshFriends();
  void actions.refreshServerInvites();
}
