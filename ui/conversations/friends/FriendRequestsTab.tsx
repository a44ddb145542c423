import { Check, X } from 'lucide-react';
import { useAppState, useAppStoreApi } from '../../core/store/storeContext';
import { Avatar } from '../../core/widgets/avatar/Avatar';
import { EmptyState } from './EmptyState';

/** The incoming friend requests, each accepted or declined from its row. */
export function FriendRequestsTab() {
  const store = useAppStoreApi();
  const requests = useAppState((state) => state.friendRequests);

  if (requests.length === 0) {
    return (
      <EmptyState title="Запросов пока нет" text="Тебе не отправляли новых запросов в друзья." />
    );
  }
  return (
    <>
      <h3 className="friends__heading">Входящие запросы — {requests.length}</h3>
      <ul className="friends__list">
        {requests.map((request) => (
          <li key={request.id} className="friend-row friend-row--request">
            <div className="friend-row__who">
              <Avatar
                src={request.avatar}
                name={request.name}
                size={40}
                frame={request.avatarFrame}
              />
              <span className="friend-row__text">
                <span className="friend-row__name">{request.name}</span>
                <span className="friend-row__note">Хочет добавить тебя в друзья</span>
              </span>
            </div>
            <div className="friend-row__actions friend-row__actions--shown">
              <button
                type="button"
                className="friend-row__action friend-row__action--accept"
                title="Принять"
                aria-label="Принять"
                onClick={() => void store.getState().acceptFriendRequest(request.id)}
              >
                <Check size={18} aria-hidden="true" />
              </button>
              <button
                type="button"
                className="friend-row__action friend-row__action--danger"
                title="Отклонить"
                aria-label="Отклонить"
                onClick={() => void store.getState().declineFriendRequest(request.id)}
              >
                <X size={18} aria-hidden="true" />
              </button>
            </div>
          </li>
        ))}
      </ul>
    </>
  );
}
