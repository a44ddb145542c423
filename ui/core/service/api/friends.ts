import { apiPath, type ApiTransport, type NoReply } from './transport';
import type { WireFriend } from './wire';

export interface FriendsReply {
  friends?: WireFriend[];
}

export interface FriendRequestsReply {
  /** The users asking to be friends. */
  requests?: WireFriend[];
}

export function friendsApi(http: ApiTransport) {
  return {
    getFriends: () => http.get<FriendsReply>('/api/friends'),

    getFriendRequests: () => http.get<FriendRequestsReply>('/api/friend-requests'),

    sendFriendRequest: (userId: string) =>
      http.post<NoReply>(apiPath`/api/users/${userId}/friend-request`),

    acceptFriendRequest: (userId: string) =>
      http.post<NoReply>(apiPath`/api/users/${userId}/friend-request/accept`),

    declineFriendRequest: (userId: string) =>
      http.post<NoReply>(apiPath`/api/users/${userId}/friend-request/decline`),

    removeFriend: (userId: string) => http.delete<NoReply>(apiPath`/api/friends/${userId}`),
  };
}
