import { apiPath, definedFields, type ApiTransport, type NoReply } from './transport';
import type { WireUser } from './wire';

export interface AuthReply {
  token?: string;
  user?: WireUser;
}

export interface UserReply {
  user?: WireUser;
}

export interface UsersReply {
  users?: WireUser[];
}

export interface ProfileChanges {
  nickname?: string;
  avatar?: string;
  avatarFrame?: string;
  banner?: string;
}

export function accountsApi(http: ApiTransport) {
  return {
    register: (nickname: string, email: string, password: string) =>
      http.post<AuthReply>('/api/register', { nickname, email, password }),

    login: (email: string, password: string) =>
      http.post<AuthReply>('/api/login', { email, password }),

    me: () => http.get<UserReply>('/api/me'),

    /** Revokes the token the request carries. */
    logout: () => http.post<NoReply>('/api/logout'),

    /** Sends only the given fields; the frame travels as `avatar_frame`. */
    updateUserProfile: (userId: string, changes: ProfileChanges) =>
      http.patch<UserReply>(
        apiPath`/api/users/${userId}`,
        definedFields({
          nickname: changes.nickname,
          avatar: changes.avatar,
          avatar_frame: changes.avatarFrame,
          banner: changes.banner,
        }),
      ),

    getUser: (userId: string) => http.get<UserReply>(apiPath`/api/users/${userId}`),

    searchUsers: (nickname: string) =>
      http.get<UsersReply>(`/api/users/search?${new URLSearchParams({ nickname })}`),
  };
}
