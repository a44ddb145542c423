import { jsonList } from '../../json';
import { sharedWithinTurn } from '../../sharedWithinTurn';
import type { SliceCreator } from '../slice';
import { changes, keepIfEqual } from '../stateChanges';
import { mapWireList } from '../../service/api/wireFields';
import { mapFriendProfile } from '../../service/api/wireMapping';

export interface SocialActions {
  /** Reloads the friend list and the incoming friend requests together. */
  refreshFriends(): Promise<void>;
  /** Reloads the server invitations addressed to the user. */
  refreshServerInvites(): Promise<void>;
}

declare module '../slice' {
  // eslint-disable-next-line @typescript-eslint/no-empty-object-type -- adds this slice to the store
  interface AppStore extends SocialActions {}
}

// Both reloads are shared by the calls of one turn: the views that show these lists each
// reload them when they mount, and signing in mounts them together.
export const createSocialSlice: SliceCreator<SocialActions> = (set, _get, { api }) => ({
  refreshFriends: sharedWithinTurn(async () => {
    try {
      const [friends, requests] = await Promise.all([api.getFriends(), api.getFriendRequests()]);
      set((state) =>
        changes(state, {
          friendProfiles: keepIfEqual(
            state.friendProfiles,
            mapWireList(friends.friends, mapFriendProfile),
          ),
          friendRequests: keepIfEqual(
            state.friendRequests,
            mapWireList(requests.requests, mapFriendProfile),
          ),
        }),
      );
    } catch (error) {
      console.error('refreshFriends failed:', error);
    }
  }),

  refreshServerInvites: sharedWithinTurn(async () => {
    try {
      const { invites } = await api.getServerInvites();
      set((state) =>
        changes(state, { serverInvites: keepIfEqual(state.serverInvites, jsonList(invites)) }),
      );
    } catch (error) {
      console.error('refreshServerInvites failed:', error);
    }
  }),
});
