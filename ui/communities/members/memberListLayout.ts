import type { VirtualLine } from '../../core/widgets/useVirtualLines';
import type { MemberGroup } from './memberGroups';

/** Heights in pixels of the member list's lines; the list draws them at exactly these. */
export const ROW_HEIGHT = 44;
export const HEADING_HEIGHT = 26;
/** The space above every group heading but the first. */
export const GROUP_GAP = 16;
/** The space above the first line and below the last. */
export const LIST_PADDING = 12;

interface LineBase extends VirtualLine {
  /** The line's group, by its place in the groups. */
  groupIndex: number;
  /** Where the line stands in its group's box. */
  offset: number;
}

/** One line of the member list: a group's heading or one of its members, by its place. */
export type ListLine =
  | (LineBase & { kind: 'heading' })
  | (LineBase & {
      kind: 'member';
      /** The member's place in the group, from 0. */
      index: number;
    });

/** The box a group takes in the list: its heading and all its members, drawn or not. */
export interface GroupBox {
  groupIndex: number;
  top: number;
  height: number;
}

export interface MemberListLayout {
  lines: ListLine[];
  boxes: GroupBox[];
}

/** Layouts already made, by the very grouping: a server shown again reuses its lines. */
const layouts = new WeakMap<readonly MemberGroup[], MemberListLayout>();

/**
 * The groups laid out as one run of lines, each heading followed by its members, and the box
 * each group takes in the list.
 */
export function layOutMembers(groups: readonly MemberGroup[]): MemberListLayout {
  const known = layouts.get(groups);
  if (known) return known;
  const lines: ListLine[] = [];
  const boxes: GroupBox[] = [];
  let top = LIST_PADDING;
  groups.forEach((group, groupIndex) => {
    const heading = HEADING_HEIGHT + (groupIndex > 0 ? GROUP_GAP : 0);
    lines.push({
      kind: 'heading',
      key: `heading:${group.rank}`,
      size: heading,
      focusable: false,
      groupIndex,
      offset: 0,
    });
    group.members.forEach((member, index) => {
      lines.push({
        kind: 'member',
        key: member.id,
        size: ROW_HEIGHT,
        groupIndex,
        offset: heading + index * ROW_HEIGHT,
        index,
      });
    });
    const height = heading + group.members.length * ROW_HEIGHT;
    boxes.push({ groupIndex, top, height });
    top += height;
  });
  const layout = { lines, boxes };
  layouts.set(groups, layout);
  return layout;
}
