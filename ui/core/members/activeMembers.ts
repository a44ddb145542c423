import type { MemberRecord } from '../store/records';
import type { AppState } from '../store/state';
import { ownEntry } from '../store/stateChanges';

const NO_MEMBERS: MemberRecord[] = [];

/** The active server's stored members; the same empty list while there are none. */
export function selectActiveMembers(state: AppState): MemberRecord[] {
  return state.activeServerId
    ? (ownEntry(state.serverMembers, state.activeServerId) ?? NO_MEMBERS)
    : NO_MEMBERS;
}

/** Whether two lists hold the same members in the same order, alike in every given field. */
function alikeIn(
  fields: readonly (keyof MemberRecord)[],
  a: readonly MemberRecord[],
  b: readonly MemberRecord[],
): boolean {
  if (a.length !== b.length) return false;
  // Plain loops: this runs over every member of a large server on each of its reloads.
  for (let i = 0; i < a.length; i += 1) {
    const before = a[i] as MemberRecord;
    const after = b[i] as MemberRecord;
    if (before === after) continue;
    for (const field of fields) if (before[field] !== after[field]) return false;
  }
  return true;
}

/**
 * A selector of the active server's members that keeps returning, for each server, the list it
 * returned before while the stored one differs from it only outside the given fields: a view
 * that draws only those fields of the list is not redrawn by a reload that changed only others
 * (a status, an activity) in a large server.
 */
export function createActiveMembersSelector(
  fields: readonly (keyof MemberRecord)[],
): (state: AppState) => readonly MemberRecord[] {
  const held = new Map<string | null, readonly MemberRecord[]>();
  return (state) => {
    const members = selectActiveMembers(state);
    const before = held.get(state.activeServerId);
    if (before === members || (before && alikeIn(fields, before, members))) return before;
    held.set(state.activeServerId, members);
    return members;
  };
}
