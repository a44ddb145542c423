import { apiPath, type ApiTransport, type NoReply } from './transport';
import type { WireRole } from './wire';

export interface RolesReply {
  roles?: WireRole[];
}

export interface RoleFields {
  name: string;
  color: string;
}

export function rolesApi(http: ApiTransport) {
  return {
    getServerRoles: (serverId: string) =>
      http.get<RolesReply>(apiPath`/api/servers/${serverId}/roles`),

    createRole: (serverId: string, { name, color }: RoleFields) =>
      http.post<NoReply>(apiPath`/api/servers/${serverId}/roles`, { name, color }),

    updateRole: (serverId: string, roleId: string, { name, color }: RoleFields) =>
      http.patch<NoReply>(apiPath`/api/servers/${serverId}/roles/${roleId}`, { name, color }),

    deleteRole: (serverId: string, roleId: string) =>
      http.delete<NoReply>(apiPath`/api/servers/${serverId}/roles/${roleId}`),

    /** Replaces the member's custom roles with exactly these. */
    setMemberRoles: (serverId: string, userId: string, roleIds: string[]) =>
      http.post<NoReply>(apiPath`/api/servers/${serverId}/members/${userId}/roles`, {
        role_ids: roleIds,
      }),
  };
}
