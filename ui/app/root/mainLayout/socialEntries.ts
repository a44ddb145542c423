import type { StoreApi } from 'zustand';
import type { SocialEntries } from '../../../core/social/socialEntries';
import type { AppStore } from '../../../core/store/slice';

/** The social entries the profile views use, served by the direct-message and friend actions. */
export function createSocialEntries(store: StoreApi<AppStore>): SocialEntries {
  return {
    openDirectMessage: (userId) => store.getState().openDirectMessage(userId),
    sendFriendRequestAndRefresh: (userId) => store.getState().sendFriendRequest(userId),
    removeFriendAndRefresh: (userId) => store.getState().removeFriend(userId),
  };
}
