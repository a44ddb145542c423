import type { MemberRecord } from '../../core/store/records';
import type { SliceCreator } from '../../core/store/slice';
import { ownEntry } from '../../core/store/stateChanges';
import { createMemberReplyReader } from './memberReplyReader';
import type { ChangedMember, MemberReplyChange } from './memberReplyDiff';
import { sameMember } from './sameMember';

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

/**
 * The list with these members' records put in their places; none when a place holds someone
 * else (the list is not the one the change was read against).
 */
function replacing(current: MemberRecord[], changed: ChangedMember[]): MemberRecord[] | null {
  const next = current.slice();
  for (const { index, member } of changed) {
    if (next[index]?.id !== member.id) return null;
    next[index] = member;
  }
  return next;
}

export const createMembersSlice: SliceCreator<MembersActions> = (set, get, { api }) => {
  const readReply = createMemberReplyReader((serverId, exchange) =>
    api.getServerMembersVia<MemberReplyChange>(serverId, exchange),
  );
  /** The list each server's last reply left in the store. */
  const fromReply = new Map<string, MemberRecord[] | undefined>();
  const shownList = (serverId: string) => ownEntry(get().serverMembers, serverId);

  return {
    // The list is reloaded every 30 s: a large server's reply is read off the main thread into
    // what changed since the previous one, an unchanged reply leaves the map as it was, and an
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
      /** The list shown now, and the reply read against it (or whole). */
      const readLatest = async (againstShown: boolean) => {
        const shown = shownList(serverId);
        const follows = againstShown && shown !== undefined && shown === fromReply.get(serverId);
        return { shown, change: await readReply({ serverId, follows }) };
      };
      try {
        const latest = await readLatest(true);
        let { change } = latest;
        const { shown } = latest;
        const replaced = change.kind === 'members' && shown && replacing(shown, change.changed);
        // Changed meanwhile by something else: the list is asked again, whole.
        if (change.kind !== 'list' && (shownList(serverId) !== shown || replaced === null)) {
          ({ change } = await readLatest(false));
        }
        if (change.kind === 'list') {
          get().setServerMembers(serverId, change.members);
        } else if (change.kind === 'members' && replaced) {
          set((state) => ({ serverMembers: { ...state.serverMembers, [serverId]: replaced } }));
        }
        fromReply.set(serverId, shownList(serverId));
      } catch (error) {
        console.error('refreshServerMembers failed:', error);
      }
    },
  };
};
