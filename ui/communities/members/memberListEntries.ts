import type { MemberRecord } from '../../core/store/records';
import type { MemberGroup } from './memberGroups';

/** Heights in pixels of the member list's entries; the list draws them at exactly these. */
export const ROW_HEIGHT = 44;
export const HEADING_HEIGHT = 26;
/** The space above every group heading but the first. */
export const GROUP_GAP = 16;
/** The space above the first entry and below the last. */
export const LIST_PADDING = 12;

/** One line of the member list: a group's heading or one of its members. */
export type ListEntry =
  | { kind: 'heading'; key: string; size: number; group: MemberGroup }
  | {
      kind: 'member';
      key: string;
      size: number;
      group: MemberGroup;
      member: MemberRecord;
      /** The member's place in the group, from 1. */
      position: number;
    };

/** The groups laid out as one run of lines, each heading followed by its members. */
export function listEntries(groups: readonly MemberGroup[]): ListEntry[] {
  return groups.flatMap((group, groupIndex): ListEntry[] => [
    {
      kind: 'heading',
      key: `heading:${group.rank}`,
      size: HEADING_HEIGHT + (groupIndex > 0 ? GROUP_GAP : 0),
      group,
    },
    ...group.members.map((member, index): ListEntry => ({
      kind: 'member',
      key: member.id,
      size: ROW_HEIGHT,
      group,
      member,
      position: index + 1,
    })),
  ]);
}
