import { memo, useMemo } from 'react';
import type { FriendProfile } from '../../core/store/records';
import { selectRoomUnreadCount } from '../../core/store/selectors';
import { useAppState } from '../../core/store/storeContext';
import { Avatar } from '../../core/widgets/avatar/Avatar';
import { CountBadge } from '../../core/widgets/CountBadge';
import { lineKeyProps, useVirtualLines } from '../../core/widgets/useVirtualLines';
import { directRoomId } from './directRooms';
import './DirectMessageList.css';

/** Direct-message badges count up to 99, then read "99+". */
export const DIRECT_BADGE_CAP = 99;

/** Heights in pixels: an entry, and the space below it; the list draws them at exactly these. */
const ENTRY_HEIGHT = 44;
const ENTRY_GAP = 2;

/**
 * The home sidebar's conversations: one entry per friend, in the friend list's order. Only the
 * entries in view (and a few beyond) are drawn, and each watches only its own room, so a long
 * friend list opens at once and a message arriving in one room redraws one entry. An entry that
 * holds the keyboard focus stays drawn while it is scrolled away.
 */
export function DirectMessageList() {
  const friends = useAppState((state) => state.friendProfiles);
  const noRoomOpen = useAppState((state) => state.activeRoom === null);

  if (friends.length === 0) {
    return noRoomOpen ? <p className="dm-list__hint">Выберите друга, чтобы начать чат.</p> : null;
  }
  return <DirectMessageEntries friends={friends} />;
}

/** The entries of a non-empty friend list; the virtualizer is set up only for one. */
function DirectMessageEntries({ friends }: { friends: FriendProfile[] }) {
  const userId = useAppState((state) => state.currentUser?.id ?? '');
  const openDM = useAppState((state) => state.openDM);
  const lines = useMemo(
    () => friends.map((friend) => ({ key: friend.id, size: ENTRY_HEIGHT + ENTRY_GAP })),
    [friends],
  );
  const { scrollRef, virtualizer, focusChanged } = useVirtualLines<HTMLDivElement>(lines);

  return (
    <div className="dm-list" ref={scrollRef}>
      <ul className="dm-list__entries" style={{ height: virtualizer.getTotalSize() }}>
        {virtualizer.getVirtualItems().map(({ index, start }) => {
          const friend = friends[index];
          return (
            friend && (
              <li
                key={friend.id}
                className="dm-list__item"
                style={{ height: ENTRY_HEIGHT, transform: `translateY(${start}px)` }}
                aria-posinset={index + 1}
                aria-setsize={friends.length}
                {...lineKeyProps(friend.id)}
                onFocus={() => focusChanged(friend.id)}
                onBlur={() => focusChanged(null)}
              >
                <DirectMessageEntry
                  friend={friend}
                  roomId={directRoomId(userId, friend.id)}
                  onOpen={openDM}
                />
              </li>
            )
          );
        })}
      </ul>
    </div>
  );
}

/** One friend's conversation; it redraws only when its own room's state changes. */
const DirectMessageEntry = memo(function DirectMessageEntry({
  friend,
  roomId,
  onOpen,
}: {
  friend: FriendProfile;
  roomId: string;
  onOpen(roomId: string): void;
}) {
  const active = useAppState((state) => state.activeRoom === roomId);
  const unread = useAppState((state) => selectRoomUnreadCount(state, roomId));

  const classes = ['home-entry', 'dm-entry'];
  if (active) classes.push('home-entry--active');
  if (unread > 0) classes.push('dm-entry--unread');
  return (
    <button
      type="button"
      className={classes.join(' ')}
      aria-current={active ? 'page' : undefined}
      onClick={() => onOpen(roomId)}
    >
      <Avatar src={friend.avatar} name={friend.name} size={32} frame={friend.avatarFrame} />
      <span className="dm-entry__name">{friend.name}</span>
      {unread > 0 && (
        <CountBadge count={unread} cap={DIRECT_BADGE_CAP} label={`${unread} непрочитанных`} />
      )}
    </button>
  );
});
