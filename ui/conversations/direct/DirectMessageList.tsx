import { memo } from 'react';
import type { FriendProfile } from '../../core/store/records';
import { selectRoomUnreadCount } from '../../core/store/selectors';
import { useAppState } from '../../core/store/storeContext';
import { Avatar } from '../../core/widgets/avatar/Avatar';
import { CountBadge } from '../../core/widgets/CountBadge';
import { directRoomId } from './directRooms';
import './DirectMessageList.css';

/** Direct-message badges count up to 99, then read "99+". */
export const DIRECT_BADGE_CAP = 99;

/**
 * The home sidebar's conversations: one entry per friend, in the friend list's order. Each
 * entry watches only its own room, so a message arriving in one room redraws one entry.
 */
export function DirectMessageList() {
  const friends = useAppState((state) => state.friendProfiles);
  const userId = useAppState((state) => state.currentUser?.id);
  const noRoomOpen = useAppState((state) => state.activeRoom === null);

  if (friends.length === 0) {
    return noRoomOpen ? <p className="dm-list__hint">Выберите друга, чтобы начать чат.</p> : null;
  }
  return (
    <ul className="dm-list">
      {friends.map((friend) => (
        <li key={friend.id}>
          <DirectMessageEntry friend={friend} roomId={directRoomId(userId ?? '', friend.id)} />
        </li>
      ))}
    </ul>
  );
}

const DirectMessageEntry = memo(function DirectMessageEntry({
  friend,
  roomId,
}: {
  friend: FriendProfile;
  roomId: string;
}) {
  const active = useAppState((state) => state.activeRoom === roomId);
  const unread = useAppState((state) => selectRoomUnreadCount(state, roomId));
  const openDM = useAppState((state) => state.openDM);

  const classes = ['home-entry', 'dm-entry'];
  if (active) classes.push('home-entry--active');
  if (unread > 0) classes.push('dm-entry--unread');
  return (
    <button
      type="button"
      className={classes.join(' ')}
      aria-current={active ? 'page' : undefined}
      onClick={() => openDM(roomId)}
    >
      <Avatar src={friend.avatar} name={friend.name} size={32} frame={friend.avatarFrame} />
      <span className="dm-entry__name">{friend.name}</span>
      {unread > 0 && (
        <CountBadge count={unread} cap={DIRECT_BADGE_CAP} label={`${unread} непрочитанных`} />
      )}
    </button>
  );
});
