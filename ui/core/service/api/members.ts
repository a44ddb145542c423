import type { ServerRank } from '../../store/records';
import type { Exchange } from '../apiRequest';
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

    /** The same list, read by `exchange` (off the main thread, for a large server). */
    getServerMembersVia: <Read>(serverId: string, exchange: Exchange) =>
      http.getVia<Read>(apiPath`/api/servers/${serverId}/members`, exchange),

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
