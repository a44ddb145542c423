import { mapWireList } from '../../core/service/api/wireFields';
import type { MemberRecord } from '../../core/store/records';
import type { SliceCreator } from '../../core/store/slice';
import { changes, keepIfEqual, ownEntry, withEntry } from '../../core/store/stateChanges';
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

/** The new list, with each member that did not change kept as its current record. */
function reusingUnchanged(current: MemberRecord[], next: MemberRecord[]): MemberRecord[] {
  const byId = new Map(current.map((member) => [member.id, member]));
  return next.map((member) => {
    const known = byId.get(member.id);
    return known ? keepIfEqual(known, member) : member;
  });
}

export const createMembersSlice: SliceCreator<MembersActions> = (set, get, { api }) => ({
  // The list is reloaded every 30 s: an unchanged reply leaves the map as it was, and an
  // unchanged member keeps its record, so only the rows of members who changed redraw.
  setServerMembers: (serverId, members) =>
    set((state) => {
      const current = ownEntry(state.serverMembers, serverId);
      const next = current ? reusingUnchanged(current, members) : members;
      return changes(state, { serverMembers: withEntry(state.serverMembers, serverId, next) });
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
