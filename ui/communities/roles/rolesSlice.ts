import { mapWireList } from '../../core/service/api/wireFields';
import type { MemberAppearanceChanges } from '../../core/service/api/members';
import type { RoleRecord } from '../../core/store/records';
import type { SliceCreator } from '../../core/store/slice';
import { changes, ownEntry, patched, updatedWhere, withEntry } from '../../core/store/stateChanges';
import { mapRole } from '../../core/service/api/wireMapping';

export interface RolesActions {
  /** Replaces a server's custom roles. */
  setServerRoles(serverId: string, roles: RoleRecord[]): void;
  /** Reloads a server's custom roles from the service; a failure is only logged. */
  refreshServerRoles(serverId: string): Promise<void>;
  /**
   * Shows a member's new colour and nickname on a server. Only a loaded member list changes:
   * a server whose members were never loaded gets them with the next reload.
   */
  applyMemberAppearance(serverId: string, userId: string, changes: MemberAppearanceChanges): void;
}

declare module '../../core/store/slice' {
  // eslint-disable-next-line @typescript-eslint/no-empty-object-type -- adds this slice to the store
  interface AppStore extends RolesActions {}
}

export const createRolesSlice: SliceCreator<RolesActions> = (set, get, { api }) => ({
  setServerRoles: (serverId, roles) =>
    set((state) => changes(state, { serverRoles: withEntry(state.serverRoles, serverId, roles) })),

  async refreshServerRoles(serverId) {
    try {
      const { roles } = await api.getServerRoles(serverId);
      get().setServerRoles(serverId, mapWireList(roles, mapRole));
    } catch (error) {
      console.error('refreshServerRoles failed:', error);
    }
  },

  applyMemberAppearance: (serverId, userId, { color, nick }) =>
    set((state) => {
      const members = ownEntry(state.serverMembers, serverId);
      if (!members) return state;
      const appearance: { nickColor?: string; serverNick?: string } = {};
      if (color !== undefined) appearance.nickColor = color;
      if (nick !== undefined) appearance.serverNick = nick;
      const updated = updatedWhere(
        members,
        (member) => member.id === userId,
        (member) => patched(member, appearance),
      );
      return updated === members
        ? state
        : { serverMembers: { ...state.serverMembers, [serverId]: updated } };
    }),
});
