import { useEffect, useRef, useState, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { selectActiveMembers } from '../../core/members/activeMembers';
import { memberDisplayName, memberNameColor } from '../../core/members/nameDisplay';
import { useSocialEntries } from '../../core/social/socialEntries';
import { selectActiveServer, selectLivePresence } from '../../core/store/selectors';
import { useAppState, useAppStoreApi } from '../../core/store/storeContext';
import { Avatar } from '../../core/widgets/avatar/Avatar';
import { hoverCardPosition, HOVER_CARD_HEIGHT, HOVER_CARD_WIDTH } from './hoverCardPlacement';
import { hoverCardPresence, hoverCardStatusText, playingLine } from './presenceDisplay';
import { StatusDot } from './StatusDot';
import './ProfileHoverCard.css';

/** How long the pointer rests on a trigger before the card opens. */
export const HOVER_CARD_OPEN_MS = 220;
/** How long after the pointer leaves the trigger or the card it closes. */
export const HOVER_CARD_CLOSE_MS = 160;
/** The invisible margin around the card that still counts as on the card. */
const KEEP_OPEN_MARGIN = 8;

/** Who the card is about, as the trigger knows the user when no member record says more. */
export interface HoverCardUser {
  id: string;
  name: string;
  avatar: string;
  avatarFrame: string;
}

/**
 * Shows a user's hover card while the pointer rests on the wrapped element (an avatar or an
 * author name). The card belongs to this trigger and goes when it unmounts.
 */
export function ProfileHoverTrigger({
  user,
  children,
}: {
  user: HoverCardUser;
  children: ReactNode;
}) {
  const triggerRef = useRef<HTMLSpanElement>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const [position, setPosition] = useState<{ left: number; top: number } | null>(null);

  useEffect(() => () => clearTimeout(timer.current), []);

  const later = (ms: number, action: () => void) => {
    clearTimeout(timer.current);
    timer.current = setTimeout(action, ms);
  };
  const open = () =>
    later(HOVER_CARD_OPEN_MS, () => {
      const box = triggerRef.current?.getBoundingClientRect();
      if (box) setPosition(hoverCardPosition(box, { width: innerWidth, height: innerHeight }));
    });
  const closeSoon = () => later(HOVER_CARD_CLOSE_MS, () => setPosition(null));
  const stay = () => clearTimeout(timer.current);
  const close = () => {
    clearTimeout(timer.current);
    setPosition(null);
  };

  // The card is not inside the trigger, even for React's events: leaving one for the other
  // must read as leaving.
  return (
    <>
      <span
        ref={triggerRef}
        className="hover-card-trigger"
        onMouseEnter={position ? stay : open}
        onMouseLeave={closeSoon}
      >
        {children}
      </span>
      {position &&
        createPortal(
          <div
            className="hover-card-zone"
            style={{
              left: position.left - KEEP_OPEN_MARGIN,
              top: position.top - KEEP_OPEN_MARGIN,
              padding: KEEP_OPEN_MARGIN,
            }}
            onMouseEnter={stay}
            onMouseLeave={closeSoon}
          >
            <ProfileHoverCard user={user} onDone={close} />
          </div>,
          document.body,
        )}
    </>
  );
}

function ProfileHoverCard({ user, onDone }: { user: HoverCardUser; onDone(): void }) {
  const store = useAppStoreApi();
  const social = useSocialEntries();
  const member = useAppState((state) =>
    selectActiveMembers(state).find(({ id }) => id === user.id),
  );
  const ownerId = useAppState((state) => selectActiveServer(state)?.ownerId);
  const live = useAppState((state) => selectLivePresence(state, user.id));
  const isSelf = useAppState((state) => state.currentUser?.id === user.id);
  // Whether the user is a friend is taken once, as the card opens.
  const [isFriend] = useState(() =>
    store.getState().friendProfiles.some(({ id }) => id === user.id),
  );
  const presence = hoverCardPresence(live, member);
  const rank = ownerId === user.id ? 'owner' : member?.role;

  const write = () => {
    social.openDirectMessage(user.id);
    if (isFriend) void store.getState().refreshFriends();
    else void social.sendFriendRequestAndRefresh(user.id);
    onDone();
  };

  return (
    <div
      className="hover-card"
      role="dialog"
      aria-label={member ? memberDisplayName(member) : user.name}
      style={{ width: HOVER_CARD_WIDTH, minHeight: HOVER_CARD_HEIGHT }}
    >
      <div className="hover-card__head">
        <span className="hover-card__avatar">
          <Avatar
            src={member?.avatar || user.avatar}
            name={member?.name ?? user.name}
            size={64}
            frame={member?.avatarFrame ?? user.avatarFrame}
          />
          <StatusDot status={presence.status} size={16} overlay title={presence.status} />
        </span>
        <div className="hover-card__who">
          <span
            className="hover-card__name"
            style={{ color: member ? memberNameColor(member) : undefined }}
          >
            {member ? memberDisplayName(member) : user.name}
          </span>
          <span className="hover-card__status">{hoverCardStatusText(presence.status)}</span>
        </div>
      </div>
      {presence.customStatus !== '' && (
        <p className="hover-card__line">«{presence.customStatus}»</p>
      )}
      {presence.activity !== '' && (
        <p className="hover-card__line">{playingLine(presence.activity)}</p>
      )}
      {(rank === 'owner' || rank === 'moderator') && (
        <p className="hover-card__rank">{rank === 'owner' ? 'Владелец сервера' : 'Модератор'}</p>
      )}
      {member && member.roles.length > 0 && (
        <ul className="hover-card__roles" aria-label="Роли">
          {member.roles.map((role) => (
            <li key={role.id} className="hover-card__role">
              <span
                className="hover-card__role-dot"
                style={{ background: role.color || '#8b8b8b' }}
              />
              {role.name}
            </li>
          ))}
        </ul>
      )}
      {!isSelf && (
        <button type="button" className="hover-card__button" onClick={write}>
          {isFriend ? 'Написать' : 'Написать сообщение'}
        </button>
      )}
    </div>
  );
}
