import { jsonList } from '../../core/json';
import type { SliceCreator } from '../../core/store/slice';

/** What became of a request sent from the add-friend form. */
export type AddFriendOutcome = 'sent' | 'notFound' | 'failed';

export interface FriendsActions {
  /**
   * Asks another user for friendship, then reloads the friend lists. This is the one way menus,
   * cards and pages send a request; a failure is only logged.
   */
  sendFriendRequest(userId: string): Promise<void>;
  /**
   * The add-friend form's request: to the first user the service finds for the nickname. The
   * friend lists are not reloaded.
   */
  addFriendByNickname(nickname: string): Promise<AddFriendOutcome>;
  /** Each of these is followed by a reload of the friend lists; a failure is only logged. */
  acceptFriendRequest(userId: string): Promise<void>;
  declineFriendRequest(userId: string): Promise<void>;
  removeFriend(userId: string): Promise<void>;
}

declare module '../../core/store/slice' {
  // eslint-disable-next-line @typescript-eslint/no-empty-object-type -- adds this slice to the store
  interface AppStore extends FriendsActions {}
}

export const createFriendsSlice: SliceCreator<FriendsActions> = (_set, get, { api }) => {
  /** Runs a friend action and reloads the lists once it succeeded. */
  const thenRefresh = async (action: () => Promise<unknown>, failureLog: string) => {
    try {
      await action();
    } catch (error) {
      console.error(failureLog, error);
      return;
    }
    await get().refreshFriends();
  };

  return {
    sendFriendRequest: (userId) =>
      thenRefresh(() => api.sendFriendRequest(userId), 'Error sending friend request:'),

    async addFriendByNickname(nickname) {
      try {
        const { users } = await api.searchUsers(nickname);
        const [first] = jsonList(users);
        if (typeof first?.id !== 'string') return 'notFound';
        await api.sendFriendRequest(first.id);
        return 'sent';
      } catch (error) {
        console.error('Error adding friend:', error);
        return 'failed';
      }
    },

    acceptFriendRequest: (userId) =>
      thenRefresh(() => api.acceptFriendRequest(userId), 'Error accepting request:'),

    declineFriendRequest: (userId) =>
      thenRefresh(() => api.declineFriendRequest(userId), 'Error declining request:'),

    removeFriend: (userId) => thenRefresh(() => api.removeFriend(userId), 'Error removing friend:'),
  };
};
