import { rankValue } from '../../core/members/ranks';
import { onFirstUse } from '../../core/onFirstUse';
import type { MemberRecord, ServerRank } from '../../core/store/records';

/**
 * What the groups and their order are made of: a member's rank and global name, by id. A
 * change of any other field leaves every member where it stands.
 */
export const GROUPING_FIELDS: readonly (keyof MemberRecord)[] = ['id', 'role', 'name'];

export interface MemberGroup {
  rank: ServerRank;
  /** The heading: the label, " — " and the count. */
  heading: string;
  members: MemberRecord[];
}

const GROUP_LABELS: ReadonlyArray<readonly [ServerRank, string]> = [
  ['owner', 'Владелец'],
  ['moderator', 'Модераторы'],
  ['member', 'Участники'],
];

const collator = onFirstUse(() => new Intl.Collator(undefined));

/** Owner first, then moderators, members and any other rank; by global name within a rank. */
export function orderMembers(members: readonly MemberRecord[]): MemberRecord[] {
  return [...members].sort(
    (a, b) => rankValue(b.role) - rankValue(a.role) || collator().compare(a.name, b.name),
  );
}

/** Groupings already made, by the very member list: a server shown again is not sorted again. */
const groupings = new WeakMap<readonly MemberRecord[], MemberGroup[]>();

/**
 * The member list's groups in their order, each ordered by name; empty groups are left out,
 * and a member of a rank the list does not know is in none.
 */
export function groupMembers(members: readonly MemberRecord[]): MemberGroup[] {
  const known = groupings.get(members);
  if (known) return known;
  const ordered = orderMembers(members);
  const groups = GROUP_LABELS.flatMap(([rank, label]) => {
    const held = ordered.filter((member) => member.role === rank);
    return held.length > 0 ? [{ rank, heading: `${label} — ${held.length}`, members: held }] : [];
  });
  groupings.set(members, groups);
  return groups;
}
