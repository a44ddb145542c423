import type { ServerRank } from '../../store/records';
import { apiPath, type ApiTransport, type NoReply } from './transport';
import type { WireBan, WireMember } from './wire';

export interface MembersReply {
  members?: WireMember[];
}

export interface BansReply {
  bans?: WireBan[];
}

export interface BanOptions {
  /** 0 = permanent. */
  hours?: number;
}

/** A nickname colour or a per-server nickname, sent as given. */
export interface MemberAppearanceChanges {
  color?: string;
  nick?: string;
}

export function membersApi(http: ApiTransport) {
  const member = (serverId: string, userId: string, action: string) =>
    apiPath`/api/servers/${serverId}/members/${userId}/` + action;

  return {
    getServerMembers: (serverId: string) =>
      http.get<MembersReply>(apiPath`/api/servers/${serverId}/members`),

    /** The same list as the reply's body, unread, for reading it off the main thread. */
    getServerMembersBody: (serverId: string) =>
      http.getBlob(apiPath`/api/servers/${serverId}/members`),

    setMemberRole: (serverId: string, userId: string, role: ServerRank) =>
      http.post<NoReply>(member(serverId, userId, 'role'), { role }),

    kickMember: (serverId: string, userId: string) =>
      http.post<NoReply>(member(serverId, userId, 'kick')),

    banMember: (serverId: string, userId: string, options: BanOptions = {}) =>
      http.post<NoReply>(member(serverId, userId, 'ban'), options),

    unbanMember: (serverId: string, userId: string) =>
      http.post<NoReply>(member(serverId, userId, 'unban')),

    getServerBans: (serverId: string) =>
      http.get<BansReply>(apiPath`/api/servers/${serverId}/bans`),

    timeoutMember: (serverId: string, userId: string, minutes: number) =>
      http.post<NoReply>(member(serverId, userId, 'timeout'), { minutes }),

    untimeoutMember: (serverId: string, userId: string) =>
      http.post<NoReply>(member(serverId, userId, 'untimeout')),

    updateMemberAppearance: (serverId: string, userId: string, changes: MemberAppearanceChanges) =>
      http.post<NoReply>(member(serverId, userId, 'appearance'), changes),
  };
}
