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

/** Where each member stands in a grouping: its group's place and its place in the group. */
const placesOf = new WeakMap<readonly MemberGroup[], Map<string, [number, number]>>();

function places(groups: readonly MemberGroup[]): Map<string, [number, number]> {
  const known = placesOf.get(groups);
  if (known) return known;
  const found = new Map<string, [number, number]>();
  groups.forEach((group, g) => group.members.forEach((member, i) => found.set(member.id, [g, i])));
  placesOf.set(groups, found);
  return found;
}

/**
 * The groups of a new member list, built from the previous grouping without sorting again
 * when each place of the list holds the same member with the same rank and name (a reload
 * where only statuses or colours changed): each changed member takes its place as before,
 * with its new record. Only the changed records are looked at beyond a comparison of the two
 * lists, and a group whose records are all the same stays the same object.
 */
export function regroupMembers(
  previous: { members: readonly MemberRecord[]; groups: readonly MemberGroup[] },
  members: readonly MemberRecord[],
): MemberGroup[] {
  if (members.length !== previous.members.length) return groupMembers(members);
  const copies = new Map<number, MemberRecord[]>();
  for (let i = 0; i < members.length; i += 1) {
    const now = members[i];
    const before = previous.members[i];
    if (now === before || !now) continue;
    const place = before && places(previous.groups).get(before.id);
    if (!place || now.id !== before.id || now.role !== before.role || now.name !== before.name) {
      return groupMembers(members);
    }
    const [g, index] = place;
    const copy = copies.get(g) ?? [...(previous.groups[g]?.members ?? [])];
    copy[index] = now;
    copies.set(g, copy);
  }
  const groups = previous.groups.map((group, g) => {
    const copy = copies.get(g);
    return copy ? { ...group, members: copy } : group;
  });
  // The members stand where they stood.
  const known = placesOf.get(previous.groups);
  if (known) placesOf.set(groups, known);
  return remembered(members, groups);
}
