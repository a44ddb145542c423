import { Crown, Shield } from 'lucide-react';
import {
  memo,
  useCallback,
  useMemo,
  useState,
  type ComponentType,
  type MouseEvent,
  type ReactNode,
} from 'react';
import { createActiveMembersSelector } from '../../core/members/activeMembers';
import { memberDisplayName, memberNameColor } from '../../core/members/nameDisplay';
import { rankAtLeast, userRankOn } from '../../core/members/ranks';
import type { MemberRecord, ServerRank } from '../../core/store/records';
import { selectActiveServer } from '../../core/store/selectors';
import { useAppState } from '../../core/store/storeContext';
import { Avatar } from '../../core/widgets/avatar/Avatar';
import {
  MemberContextMenu,
  type MemberContextMenuProps,
} from '../../core/widgets/memberMenu/MemberContextMenu';
import {
  lineKeyProps,
  useVirtualLines,
  type ListSizeMemory,
} from '../../core/widgets/useVirtualLines';
import { groupMembers, GROUPING_FIELDS } from './memberGroups';
import { layOutMembers, LIST_PADDING } from './memberListLayout';
import { usePresenceDot, useRowMember, useRowPresenceText } from './memberRowState';
import { useMemberListRefresh } from './useMemberListRefresh';
import './MemberList.css';

type OpenMenu = Omit<MemberContextMenuProps, 'onClose'>;

/**
 * Rows drawn beyond each edge of the view: enough for a wheel step, few enough that opening
 * a server builds little more than what is seen.
 */
const OVERSCAN_ROWS = 3;

/** The member list's box, kept from one server's list to the next one's. */
const LIST_SIZE: ListSizeMemory = {};

/**
 * The active server's members as the list groups them: the list it was drawn from stays while
 * a reload changes no member's place, rank or name, so the list itself does not redraw then
 * and each changed member's new record reaches its own row alone. Held for each server, so a
 * server shown again after such a reload finds its grouping already made.
 */
const selectGroupedMembers = createActiveMembersSelector(GROUPING_FIELDS);

/** Who a row is about, for the hover card the app layer wraps around each row. */
export interface MemberHoverUser {
  id: string;
  name: string;
  avatar: string;
  avatarFrame: string;
}

/** Wraps a row in the profile hover card; supplied by the app layer. */
export type MemberHoverTrigger = ComponentType<{ user: MemberHoverUser; children: ReactNode }>;

/**
 * The active server's members beside the main area, grouped by rank. Only the rows in view
 * (and a few beyond) are drawn, so a server of thousands opens as fast as a small one; a row
 * that holds the keyboard focus stays drawn while it is scrolled away. Resting the pointer on a
 * row shows the member's hover card, a click opens the member's profile, and the context
 * action opens the member menu at the pointer.
 */
export function MemberList({
  serverId,
  HoverTrigger,
}: {
  serverId: string;
  HoverTrigger: MemberHoverTrigger;
}) {
  useMemberListRefresh(serverId);
  const members = useAppState(selectGroupedMembers);
  const userId = useAppState((state) => state.currentUser?.id);
  const moderates = useAppState((state) => {
    const server = selectActiveServer(state);
    return server !== null && rankAtLeast(userRankOn(server, userId), 'moderator');
  });
  const openProfile = useAppState((state) => state.setViewProfileId);
  const [menu, setMenu] = useState<OpenMenu | null>(null);
  const groups = groupMembers(members);
  const { lines, boxes } = layOutMembers(groups);
  /** Where each member stands in the stored list, for its row to find its latest record. */
  const storedAt = useMemo(
    () => new Map(members.map((member, index) => [member.id, index])),
    [members],
  );
  // A member line's key is the member's id, so a row reports focus by its member.
  const { scrollRef, virtualizer, focusChanged } = useVirtualLines<HTMLDivElement>(lines, {
    padding: LIST_PADDING,
    overscan: OVERSCAN_ROWS,
    sizeMemory: LIST_SIZE,
  });

  const openMenu = useCallback(
    (member: MemberRecord, event: MouseEvent) => {
      event.preventDefault();
      setMenu({
        user: {
          id: member.id,
          name: memberDisplayName(member),
          avatar: member.avatar ?? '',
          avatarFrame: member.avatarFrame,
        },
        isSelf: member.id === userId,
        pointer: { x: event.clientX, y: event.clientY },
        server: { id: serverId, targetRank: member.role, moderation: moderates },
      });
    },
    [serverId, userId, moderates],
  );
  const closeMenu = useCallback(() => setMenu(null), []);

  // The drawn lines, gathered under their groups so that each group stays one labelled list
  // whose box spans all its members, drawn or not.
  const drawn = new Map<number, { heading?: ReactNode; rows: ReactNode[] }>();
  for (const { index } of virtualizer.getVirtualItems()) {
    const line = lines[index];
    const group = line && groups[line.groupIndex];
    if (!line || !group) continue;
    const shown = drawn.get(line.groupIndex) ?? { rows: [] };
    drawn.set(line.groupIndex, shown);
    const member = line.kind === 'member' ? group.members[line.index] : undefined;
    if (line.kind === 'heading') {
      shown.heading = (
        <h3 key={line.key} className="member-list__heading" style={{ height: line.size }}>
          {group.heading}
        </h3>
      );
    } else if (member) {
      shown.rows.push(
        <MemberRow
          key={line.key}
          member={member}
          storedAt={storedAt.get(member.id) ?? -1}
          top={line.offset}
          height={line.size}
          position={line.index + 1}
          groupSize={group.members.length}
          HoverTrigger={HoverTrigger}
          onOpen={openProfile}
          onMenu={openMenu}
          onFocusChange={focusChanged}
        />,
      );
    }
  }

  return (
    <div className="member-list" ref={scrollRef}>
      <div className="member-list__canvas" style={{ height: virtualizer.getTotalSize() }}>
        {boxes.map(({ groupIndex, top, height }) => {
          const shown = drawn.get(groupIndex);
          const group = groups[groupIndex];
          return (
            shown &&
            group && (
              <section
                key={group.rank}
                className="member-list__group"
                style={{ height, transform: `translateY(${top}px)` }}
                aria-label={group.heading}
              >
                {shown.heading}
                <ul className="member-list__rows">{shown.rows}</ul>
              </section>
            )
          );
        })}
      </div>
      {menu && <MemberContextMenu {...menu} onClose={closeMenu} />}
    </div>
  );
}

/**
 * The owner's and the moderators' marks, made once: a row redrawn for a new status leaves its
 * mark as it is.
 */
const RANK_MARKS: Partial<Record<ServerRank, ReactNode>> = {
  owner: <Crown className="member-row__crown" size={13} aria-label="Владелец" />,
  moderator: <Shield className="member-row__shield" size={13} aria-label="Модератор" />,
};

interface MemberRowProps {
  /** The member as the list was grouped; the row draws the latest record stored for them. */
  member: MemberRecord;
  /** Where the member stands in the stored list. */
  storedAt: number;
  /** Where the row stands in the list, and its height, in pixels. */
  top: number;
  height: number;
  /** The row's place in its group (from 1) and the group's size, for assistive technology. */
  position: number;
  groupSize: number;
  HoverTrigger: MemberHoverTrigger;
  onOpen(userId: string): void;
  onMenu(member: MemberRecord, event: MouseEvent): void;
  onFocusChange(userId: string | null): void;
}

/**
 * One member; it redraws only when its own record, place or live presence changes, and then
 * not for a status alone, which only its dot shows.
 */
const MemberRow = memo(function MemberRow({
  member: grouped,
  storedAt,
  top,
  height,
  position,
  groupSize,
  HoverTrigger,
  onOpen,
  onMenu,
  onFocusChange,
}: MemberRowProps) {
  const member = useRowMember(storedAt, grouped);
  const activity = useRowPresenceText(member, 'activity');
  const customStatus = useRowPresenceText(member, 'customStatus');
  const dot = usePresenceDot(storedAt, grouped);
  const name = memberDisplayName(member);
  return (
    <li
      className="member-list__item"
      style={{ height, transform: `translateY(${top}px)` }}
      aria-posinset={position}
      aria-setsize={groupSize}
      {...lineKeyProps(member.id)}
      onFocus={() => onFocusChange(member.id)}
      onBlur={() => onFocusChange(null)}
    >
      <HoverTrigger
        user={{ id: member.id, name, avatar: member.avatar ?? '', avatarFrame: member.avatarFrame }}
      >
        <button
          type="button"
          className="member-row"
          title={name}
          onClick={() => onOpen(member.id)}
          onContextMenu={(event) => onMenu(member, event)}
        >
          <span className="member-row__avatar">
            <Avatar src={member.avatar ?? ''} name={name} size={28} frame={member.avatarFrame} />
            <span ref={dot} aria-hidden="true" />
          </span>
          <span className="member-row__text">
            <span className="member-row__name" style={{ color: memberNameColor(member) }}>
              {name}
              {member.role && RANK_MARKS[member.role]}
            </span>
            {(customStatus || activity) && (
              // One line for both, so that every row has the same height.
              <span className="member-row__status">
                {customStatus && <span>«{customStatus}»</span>}
                {activity && <span>🎮 {activity}</span>}
              </span>
            )}
          </span>
        </button>
      </HoverTrigger>
    </li>
  );
});
