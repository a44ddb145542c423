import type { MemberRecord } from '../../core/store/records';
import type { MemberGroup } from './memberGroups';

/** Heights in pixels of the member list's lines; the list draws them at exactly these. */
export const ROW_HEIGHT = 44;
export const HEADING_HEIGHT = 26;
/** The space above every group heading but the first. */
export const GROUP_GAP = 16;
/** The space above the first line and below the last. */
export const LIST_PADDING = 12;

interface LineBase {
  key: string;
  size: number;
  group: MemberGroup;
  /** Where the line stands in its group's box. */
  offset: number;
}

/** One line of the member list: a group's heading or one of its members. */
export type ListLine =
  | (LineBase & { kind: 'heading' })
  | (LineBase & {
      kind: 'member';
      member: MemberRecord;
      /** The member's place in the group, from 1. */
      position: number;
    });

/** The box a group takes in the list: its heading and all its members, drawn or not. */
export interface GroupBox {
  group: MemberGroup;
  top: number;
  height: number;
}

/**
 * The groups laid out as one run of lines, each heading followed by its members, and the box
 * each group takes in the list.
 */
export function layOutMembers(groups: readonly MemberGroup[]): {
  lines: ListLine[];
  boxes: GroupBox[];
} {
  const lines: ListLine[] = [];
  const boxes: GroupBox[] = [];
  let top = LIST_PADDING;
  groups.forEach((group, groupIndex) => {
    const heading = HEADING_HEIGHT + (groupIndex > 0 ? GROUP_GAP : 0);
    lines.push({ kind: 'heading', key: `heading:${group.rank}`, size: heading, group, offset: 0 });
    group.members.forEach((member, index) => {
      lines.push({
        kind: 'member',
        key: member.id,
        size: ROW_HEIGHT,
        group,
        offset: heading + index * ROW_HEIGHT,
        member,
        position: index + 1,
      });
    });
    const height = heading + group.members.length * ROW_HEIGHT;
    boxes.push({ group, top, height });
    top += height;
  });
  return { lines, boxes };
}
