import type { StoreApi } from 'zustand';
import type { SocialEntries } from '../../../core/social/socialEntries';
import type { ServiceApi } from '../../../core/service/serviceApi';
import type { AppStore } from '../../../core/store/slice';

/** The direct-message room of two users: "dm_" and both ids in ascending text order. */
function directRoomId(a: string, b: string): string {
  return `dm_${[a, b].sort().join('_')}`;
}

/** The social entries over what the store and the service offer. */
export function createSocialEntries(
  store: StoreApi<AppStore>,
  api: Pick<ServiceApi, 'removeFriend'>,
): SocialEntries {
  return {
    openDirectMessage(userId) {
      const me = store.getState().currentUser;
      if (me && me.id !== userId) store.getState().openDM(directRoomId(me.id, userId));
    },
    sendFriendRequestAndRefresh: (userId) => store.getState().sendFriendRequest(userId),
    async removeFriendAndRefresh(userId) {
      try {
        await api.removeFriend(userId);
      } catch (error) {
        console.error('removeFriend failed:', error);
      }
      await store.getState().refreshFriends();
    },
  };
}
