import type { ServerRecord } from '../../store/records';
import { apiPath, type ApiTransport, type NoReply } from './transport';
import type { WireServer, WireServerInvite } from './wire';

export interface InviteLinkOptions {
  /** 0 = unlimited. */
  maxUses?: number;
}

/** Creating a link answers with the link text beside its use limit. */
export interface CreatedInviteLinkReply {
  link?: string;
  maxUses?: number;
}

/** Reading the current link answers with an object, or nothing when the server has none. */
export interface CurrentInviteLinkReply {
  link?: { url?: string; maxUses?: number };
}

export interface JoinedServerReply {
  server?: WireServer;
}

export interface ServerInvitesReply {
  invites?: WireServerInvite[];
}

export function invitationsApi(http: ApiTransport) {
  return {
    inviteToServer: (userId: string, server: ServerRecord) =>
      http.post<NoReply>('/api/servers/invite', { to_id: userId, server }),

    createServerInviteLink: (serverId: string, options: InviteLinkOptions = {}) =>
      http.post<CreatedInviteLinkReply>(apiPath`/api/servers/${serverId}/invite-link`, options),

    getServerInviteLink: (serverId: string) =>
      http.get<CurrentInviteLinkReply>(apiPath`/api/servers/${serverId}/invite-link`),

    /** The code or whole link exactly as the user entered it. */
    joinServerByLink: (code: string) => http.post<JoinedServerReply>('/api/join-link', { code }),

    getServerInvites: () => http.get<ServerInvitesReply>('/api/server-invites'),

    acceptServerInvite: (inviteId: string) =>
      http.post<JoinedServerReply>(apiPath`/api/server-invites/${inviteId}/accept`),

    declineServerInvite: (inviteId: string) =>
      http.post<NoReply>(apiPath`/api/server-invites/${inviteId}/decline`),
  };
}
