import type { ChannelType } from '../../store/records';
import { apiPath, definedFields, type ApiTransport, type NoReply } from './transport';
import type { WireChannel, WireLogEntry, WireServer } from './wire';

export interface ServersReply {
  servers?: WireServer[];
}

export interface ServerReply {
  server?: WireServer;
}

export interface ChannelReply {
  channel?: WireChannel;
}

export interface ServerLogReply {
  log?: WireLogEntry[];
}

/** A channel to create together with a new server. */
export interface NewChannel {
  name: string;
  type: ChannelType;
}

/** Permission fields sent beside a channel's name. */
export interface ChannelPermissionFields {
  write_role?: string;
  speak_role?: string;
}

export function serversApi(http: ApiTransport) {
  return {
    getServers: () => http.get<ServersReply>('/api/servers'),

    createServer: (name: string, icon?: string, channels?: NewChannel[]) =>
      http.post<ServerReply>('/api/servers', definedFields({ name, icon, channels })),

    renameServer: (serverId: string, name: string, icon?: string, banner?: string) =>
      http.patch<NoReply>(apiPath`/api/servers/${serverId}`, definedFields({ name, icon, banner })),

    deleteServer: (serverId: string) => http.delete<NoReply>(apiPath`/api/servers/${serverId}`),

    leaveServer: (serverId: string) => http.post<NoReply>(apiPath`/api/servers/${serverId}/leave`),

    getServerLog: (serverId: string) =>
      http.get<ServerLogReply>(apiPath`/api/servers/${serverId}/log`),

    addChannel: (serverId: string, name: string, type: ChannelType) =>
      http.post<ChannelReply>(apiPath`/api/servers/${serverId}/channels`, { name, type }),

    /** Also changes permissions: an empty name with `write_role` and `speak_role`. */
    renameChannel: (channelId: string, name: string, extra: ChannelPermissionFields = {}) =>
      http.patch<ChannelReply>(apiPath`/api/channels/${channelId}`, { name, ...extra }),

    deleteChannel: (channelId: string) => http.delete<NoReply>(apiPath`/api/channels/${channelId}`),

    setChannelSlowmode: (channelId: string, seconds: number) =>
      http.patch<ChannelReply>(apiPath`/api/channels/${channelId}`, { slowmode: seconds }),
  };
}
