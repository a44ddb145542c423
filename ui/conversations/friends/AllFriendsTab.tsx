import { MessageSquare, UserMinus } from 'lucide-react';
import { useState } from 'react';
import type { FriendProfile } from '../../core/store/records';
import { useAppState, useAppStoreApi } from '../../core/store/storeContext';
import { Avatar } from '../../core/widgets/avatar/Avatar';
import { useConfirm } from '../../core/widgets/ConfirmDialog';
import { EmptyState } from './EmptyState';

/** The friends whose name contains the filter text, ignoring case. */
export function filterFriends(friends: readonly FriendProfile[], filter: string): FriendProfile[] {
  const wanted = filter.toLowerCase();
  return friends.filter(({ name }) => name.toLowerCase().includes(wanted));
}

/** The friend list with its filter; each row opens the profile, writes to or removes the friend. */
export function AllFriendsTab({ onAddFriend }: { onAddFriend: () => void }) {
  const friends = useAppState((state) => state.friendProfiles);
  const [filter, setFilter] = useState('');
  const shown = filterFriends(friends, filter);

  return (
    <>
      <input
        className="friends__filter"
        type="search"
        aria-label="Поиск по друзьям"
        placeholder="Поиск по друзьям..."
        value={filter}
        onChange={(event) => setFilter(event.target.value)}
      />
      {friends.length === 0 ? (
        <EmptyState
          title="У тебя пока нет открытых чатов."
          text="Добавь друга, чтобы начать переписку!"
        >
          <button
            type="button"
            className="friends__button friends__button--primary"
            onClick={onAddFriend}
          >
            Добавить друга
          </button>
        </EmptyState>
      ) : shown.length === 0 ? (
        <EmptyState title="Никого не найдено" text="Попробуй изменить поисковой запрос." />
      ) : (
        <>
          <h3 className="friends__heading">Все друзья — {shown.length}</h3>
          <ul className="friends__list">
            {shown.map((friend) => (
              <FriendRow key={friend.id} friend={friend} />
            ))}
          </ul>
        </>
      )}
    </>
  );
}

function FriendRow({ friend }: { friend: FriendProfile }) {
  const store = useAppStoreApi();
  const actions = () => store.getState();
  const [confirmation, ask] = useConfirm();
  const remove = async () => {
    if (await ask(`Вы уверены, что хотите удалить ${friend.name}?`)) {
      await actions().removeFriend(friend.id);
    }
  };

  return (
    <li className="friend-row">
      <button
        type="button"
        className="friend-row__who"
        onClick={() => actions().setViewProfileId(friend.id)}
      >
        <Avatar src={friend.avatar} name={friend.name} size={36} frame={friend.avatarFrame} />
        <span className="friend-row__name">{friend.name}</span>
      </button>
      <div className="friend-row__actions">
        <button
          type="button"
          className="friend-row__action"
          title="Написать сообщение"
          aria-label="Написать сообщение"
          onClick={() => actions().openDirectMessage(friend.id)}
        >
          <MessageSquare size={18} aria-hidden="true" />
        </button>
        <button
          type="button"
          className="friend-row__action friend-row__action--danger"
          title="Удалить из друзей"
          aria-label="Удалить из друзей"
          onClick={() => void remove()}
        >
          <UserMinus size={18} aria-hidden="true" />
        </button>
      </div>
      {confirmation}
    </li>
  );
}
