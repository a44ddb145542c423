import type { RoleRecord } from '../../core/store/records';

// The roles' own store fields, apart from their actions: the store is created with them.

export interface RolesState {
  /** Keyed by server id. */
  serverRoles: Record<string, RoleRecord[]>;
}

export function initialRolesState(): RolesState {
  return { serverRoles: {} };
}
