import { mapWireList } from '../../core/service/api/wireFields';
import type { MemberRecord } from '../../core/store/records';
import type { SliceCreator } from '../../core/store/slice';
import { changes, withEntry } from '../../core/store/stateChanges';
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

export const createMembersSlice: SliceCreator<MembersActions> = (set, get, { api }) => ({
  // The list is reloaded every 30 s: an unchanged reply leaves the map as it was, so no
  // member view redraws.
  setServerMembers: (serverId, members) =>
    set((state) =>
      changes(state, { serverMembers: withEntry(state.serverMembers, serverId, members) }),
    ),

  async refreshServerMembers(serverId) {
    try {
      const { members } = await api.getServerMembers(serverId);
      get().setServerMembers(serverId, mapWireList(members, mapMember));
    } catch (error) {
      console.error('refreshServerMembers failed:', error);
    }
  },
});
