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
