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
import { selectActiveMembers } from '../../core/members/activeMembers';
import { memberDisplayName, memberNameColor } from '../../core/members/nameDisplay';
import { rankAtLeast, userRankOn } from '../../core/members/ranks';
import type { MemberRecord } from '../../core/store/records';
import { selectActiveServer } from '../../core/store/selectors';
import { ownEntry } from '../../core/store/stateChanges';
import { useAppState } from '../../core/store/storeContext';
import { Avatar } from '../../core/widgets/avatar/Avatar';
import {
  MemberContextMenu,
  type MemberContextMenuProps,
} from '../../core/widgets/memberMenu/MemberContextMenu';
import { groupMembers } from './memberGroups';
import { memberPresence } from './memberPresence';
import { useMemberListRefresh } from './useMemberListRefresh';
import './MemberList.css';

type OpenMenu = Omit<MemberContextMenuProps, 'onClose'>;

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
 * The active server's members beside the main area, grouped by rank. Resting the pointer on a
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
  const members = useAppState(selectActiveMembers);
  const userId = useAppState((state) => state.currentUser?.id);
  const moderates = useAppState((state) => {
    const server = selectActiveServer(state);
    return server !== null && rankAtLeast(userRankOn(server, userId), 'moderator');
  });
  const openProfile = useAppState((state) => state.setViewProfileId);
  const [menu, setMenu] = useState<OpenMenu | null>(null);
  const groups = useMemo(() => groupMembers(members), [members]);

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

  return (
    <div className="member-list">
      {groups.map((group) => (
        <section key={group.rank} className="member-list__group" aria-label={group.heading}>
          <h3 className="member-list__heading">{group.heading}</h3>
          <ul className="member-list__rows">
            {group.members.map((member) => (
              <MemberRow
                key={member.id}
                member={member}
                HoverTrigger={HoverTrigger}
                onOpen={openProfile}
                onMenu={openMenu}
              />
            ))}
          </ul>
        </section>
      ))}
      {menu && <MemberContextMenu {...menu} onClose={closeMenu} />}
    </div>
  );
}

const DOT_CLASS = {
  online: '',
  dnd: ' member-row__dot--dnd',
  offline: ' member-row__dot--offline',
};

interface MemberRowProps {
  member: MemberRecord;
  HoverTrigger: MemberHoverTrigger;
  onOpen(userId: string): void;
  onMenu(member: MemberRecord, event: MouseEvent): void;
}

/** One member; it redraws only when its own record or live presence changes. */
const MemberRow = memo(function MemberRow({
  member,
  HoverTrigger,
  onOpen,
  onMenu,
}: MemberRowProps) {
  const live = useAppState((state) => ownEntry(state.userStatuses, member.id));
  const { status, activity, customStatus } = memberPresence(member, live);
  const name = memberDisplayName(member);
  return (
    <li>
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
            <span className={`member-row__dot${DOT_CLASS[status]}`} aria-hidden="true" />
          </span>
          <span className="member-row__text">
            <span className="member-row__name" style={{ color: memberNameColor(member) }}>
              {name}
              {member.role === 'owner' && (
                <Crown className="member-row__crown" size={13} aria-label="Владелец" />
              )}
              {member.role === 'moderator' && (
                <Shield className="member-row__shield" size={13} aria-label="Модератор" />
              )}
            </span>
            {customStatus && <span className="member-row__status">«{customStatus}»</span>}
            {activity && <span className="member-row__status">🎮 {activity}</span>}
          </span>
        </button>
      </HoverTrigger>
    </li>
  );
});
