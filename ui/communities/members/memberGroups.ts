import { rankValue } from '../../core/members/ranks';
import { onFirstUse } from '../../core/onFirstUse';
import type { MemberRecord, ServerRank } from '../../core/store/records';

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

function remembered(members: readonly MemberRecord[], groups: MemberGroup[]): MemberGroup[] {
  groupings.set(members, groups);
  return groups;
}

/**
 * The member list's groups in their order, each ordered by name; empty groups are left out,
 * and a member of a rank the list does not know is in none.
 */
export function groupMembers(members: readonly MemberRecord[]): MemberGroup[] {
  const known = groupings.get(members);
  if (known) return known;
  const ordered = orderMembers(members);
  return remembered(
    members,
    GROUP_LABELS.flatMap(([rank, label]) => {
      const held = ordered.filter((member) => member.role === rank);
      return held.length > 0 ? [{ rank, heading: `${label} — ${held.length}`, members: held }] : [];
    }),
  );
}

/**
 * The groups of a new member list, built from the previous grouping without sorting again
 * when the same members are there with the same ranks and names (a reload where only
 * statuses or colours changed): each member takes its place as before, with its new record.
 * A group whose records are all the same stays the same object.
 */
export function regroupMembers(
  previous: { members: readonly MemberRecord[]; groups: readonly MemberGroup[] },
  members: readonly MemberRecord[],
): MemberGroup[] {
  if (members.length !== previous.members.length) return groupMembers(members);
  const byId = new Map(members.map((member) => [member.id, member]));
  const sameOrder = previous.members.every((before) => {
    const now = byId.get(before.id);
    return now !== undefined && now.role === before.role && now.name === before.name;
  });
  if (!sameOrder || byId.size !== members.length) return groupMembers(members);
  return remembered(
    members,
    previous.groups.map((group) => {
      const current = group.members.map((member) => byId.get(member.id) ?? member);
      return current.every((member, i) => member === group.members[i])
        ? group
        : { ...group, members: current };
    }),
  );
}
