import { mapWireList } from '../../core/service/api/wireFields';
import type { MemberRecord, RoleRecord } from '../../core/store/records';
import type { SliceCreator } from '../../core/store/slice';
import { ownEntry } from '../../core/store/stateChanges';
import { mapMember } from '../../core/service/api/wireMapping';

export interface MembersActions {
  /** Replaces a server's member list. */
  setServerMembers(serverId: string, members: MemberRecord[]): void;
  /** Reloads a server's members from the service; a failure is only logged. */
  refreshServerMembers(serverId: string): Promise<void>;
}

declare module '../../core/store/slice' {
  // eslint-disable-next-line @typescript-eslint/no-empty-object-type -- adds this slice to the store
  interface AppStore extends MembersActions {}
}

function sameRoles(a: readonly RoleRecord[], b: readonly RoleRecord[]): boolean {
  return (
    a.length === b.length &&
    a.every((role, index) => {
      const other = b[index];
      return role.id === other?.id && role.name === other.name && role.color === other.color;
    })
  );
}

/** Every field of a member record; the type makes a new field be listed here too. */
const MEMBER_FIELDS = Object.keys({
  id: true,
  name: true,
  serverNick: true,
  nickColor: true,
  roleColor: true,
  roles: true,
  avatar: true,
  avatarFrame: true,
  role: true,
  online: true,
  status: true,
  activity: true,
  customStatus: true,
  timeoutUntil: true,
} satisfies Record<keyof MemberRecord, true>) as (keyof MemberRecord)[];

/** Field by field: this runs for every member of a large server on each reload. */
function sameMember(a: MemberRecord, b: MemberRecord): boolean {
  return MEMBER_FIELDS.every((field) =>
    field === 'roles' ? sameRoles(a.roles, b.roles) : Object.is(a[field], b[field]),
  );
}

/**
 * The new list, with each member that did not change kept as its current record; the current
 * list itself when nobody changed.
 */
function reusingUnchanged(current: MemberRecord[], next: MemberRecord[]): MemberRecord[] {
  const byId = new Map(current.map((member) => [member.id, member]));
  let changed = next.length !== current.length;
  const merged = next.map((member, index) => {
    const known = byId.get(member.id);
    const kept = known && sameMember(known, member) ? known : member;
    changed ||= kept !== current[index];
    return kept;
  });
  return changed ? merged : current;
}

export const createMembersSlice: SliceCreator<MembersActions> = (set, get, { api }) => ({
  // The list is reloaded every 30 s: an unchanged reply leaves the map as it was, and an
  // unchanged member keeps its record, so only the rows of members who changed redraw.
  setServerMembers: (serverId, members) =>
    set((state) => {
      const current = ownEntry(state.serverMembers, serverId);
      const next = current ? reusingUnchanged(current, members) : members;
      return next === current
        ? state
        : { serverMembers: { ...state.serverMembers, [serverId]: next } };
    }),

  async refreshServerMembers(serverId) {
    try {
      const { members } = await api.getServerMembers(serverId);
      get().setServerMembers(serverId, mapWireList(members, mapMember));
    } catch (error) {
      console.error('refreshServerMembers failed:', error);
    }
  },
});
