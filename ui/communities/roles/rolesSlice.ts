import type { RolesState } from './rolesState';
import { mapWireList } from '../../core/service/api/wireFields';
import type { MemberAppearanceChanges } from '../../core/service/api/members';
import type { RoleFields } from '../../core/service/api/roles';
import type { RoleRecord } from '../../core/store/records';
import { callService } from '../../core/store/serviceCall';
import type { SliceCreator } from '../../core/store/slice';
import { changes, ownEntry, patched, updatedWhere, withEntry } from '../../core/store/stateChanges';
import { mapRole } from '../../core/service/api/wireMapping';

export interface RolesActions {
  /** Replaces a server's custom roles. */
  setServerRoles(serverId: string, roles: RoleRecord[]): void;
  /** Reloads a server's custom roles from the service; a failure is only logged. */
  refreshServerRoles(serverId: string): Promise<void>;
  /**
   * Loads a server's custom roles unless they are in the store already: `RolesChanged` keeps
   * loaded roles current (the gateway replays what a dropped connection missed), so opening a
   * server again asks for nothing. A failed load is tried again on the next call.
   */
  ensureServerRoles(serverId: string): Promise<void>;
  /**
   * Shows a member's new colour and nickname on a server. Only a loaded member list changes:
   * a server whose members were never loaded gets them with the next reload.
   */
  applyMemberAppearance(serverId: string, userId: string, changes: MemberAppearanceChanges): void;
  /** The server's custom roles for the roles tab's own list; null after a failure. */
  loadRoles(serverId: string): Promise<RoleRecord[] | null>;
  // The changes below resolve to whether they worked; a failure is told in an error toast.
  /** Creates a role, then reloads the server's roles and members. */
  createRole(serverId: string, name: string, color: string): Promise<boolean>;
  /** Changes a role, then reloads the server's roles and members. */
  updateRole(serverId: string, roleId: string, changes: RoleFields): Promise<boolean>;
  /** Deletes a role, then reloads the server's roles and members. */
  deleteRole(serverId: string, roleId: string): Promise<boolean>;
  /** Gives a member exactly these roles, then reloads the server's members. */
  assignMemberRoles(serverId: string, userId: string, roleIds: string[]): Promise<boolean>;
  /**
   * Changes the user's own colour or nickname on a server: shown at once, then sent; a
   * refusal reloads the members, which takes the change back.
   */
  updateMyAppearance(serverId: string, changes: MemberAppearanceChanges): Promise<boolean>;
}

/** The name a role is saved under when its field was left blank. */
export const BLANK_ROLE_NAME = 'Роль';

declare module '../../core/store/slice' {
  interface AppStore extends RolesState, RolesActions {}
}

export const createRolesSlice: SliceCreator<RolesActions> = (set, get, { api }) => {
  const reloadRolesAndMembers = (serverId: string) =>
    Promise.all([get().refreshServerRoles(serverId), get().refreshServerMembers(serverId)]);

  return {
    setServerRoles: (serverId, roles) =>
      set((state) =>
        changes(state, { serverRoles: withEntry(state.serverRoles, serverId, roles) }),
      ),

    async refreshServerRoles(serverId) {
      try {
        const { roles } = await api.getServerRoles(serverId);
        get().setServerRoles(serverId, mapWireList(roles, mapRole));
      } catch (error) {
        console.error('refreshServerRoles failed:', error);
      }
    },

    ensureServerRoles: (serverId) =>
      ownEntry(get().serverRoles, serverId)
        ? Promise.resolve()
        : get().refreshServerRoles(serverId),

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

    async loadRoles(serverId) {
      const done = await callService(
        get,
        'getServerRoles',
        () => api.getServerRoles(serverId),
        'Не удалось загрузить роли',
      );
      return done && mapWireList(done.reply.roles, mapRole);
    },

    async createRole(serverId, name, color) {
      const done = await callService(
        get,
        'createRole',
        () => api.createRole(serverId, { name, color }),
        'Не удалось создать роль',
      );
      if (done) await reloadRolesAndMembers(serverId);
      return done !== null;
    },

    async updateRole(serverId, roleId, { name, color }) {
      const done = await callService(
        get,
        'updateRole',
        () => api.updateRole(serverId, roleId, { name: name.trim() || BLANK_ROLE_NAME, color }),
        'Не удалось изменить роль',
      );
      if (done) await reloadRolesAndMembers(serverId);
      return done !== null;
    },

    async deleteRole(serverId, roleId) {
      const done = await callService(
        get,
        'deleteRole',
        () => api.deleteRole(serverId, roleId),
        'Не удалось удалить роль',
      );
      if (done) await reloadRolesAndMembers(serverId);
      return done !== null;
    },

    async assignMemberRoles(serverId, userId, roleIds) {
      const done = await callService(
        get,
        'setMemberRoles',
        () => api.setMemberRoles(serverId, userId, roleIds),
        'Не удалось изменить роли участника',
      );
      if (done) await get().refreshServerMembers(serverId);
      return done !== null;
    },

    async updateMyAppearance(serverId, changes) {
      const userId = get().currentUser?.id;
      if (!userId) return false;
      get().applyMemberAppearance(serverId, userId, changes);
      const done = await callService(
        get,
        'updateMemberAppearance',
        () => api.updateMemberAppearance(serverId, userId, changes),
        'Не удалось сохранить оформление',
      );
      if (!done) await get().refreshServerMembers(serverId);
      return done !== null;
    },
  };
};
