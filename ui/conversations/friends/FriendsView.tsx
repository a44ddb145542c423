import { Users } from 'lucide-react';
import { useEffect, useState } from 'react';
import { useAppState, useAppStoreApi } from '../../core/store/storeContext';
import { CountBadge } from '../../core/widgets/CountBadge';
import { AddFriendForm } from './AddFriendForm';
import { AllFriendsTab } from './AllFriendsTab';
import { FriendRequestsTab } from './FriendRequestsTab';
import './FriendsView.css';

type Tab = 'all' | 'requests' | 'add';

/** The requests tab spells out counts up to 99. */
const REQUEST_BADGE_CAP = 99;

const TABS: readonly { id: Tab; label: string }[] = [
  { id: 'all', label: 'Все друзья' },
  { id: 'requests', label: 'Запросы' },
  { id: 'add', label: 'Добавить друга' },
];

/** The home screen: the friends, the incoming requests and the add-friend form, as tabs. */
export function FriendsView() {
  const store = useAppStoreApi();
  const requestCount = useAppState((state) => state.friendRequests.length);
  const [tab, setTab] = useState<Tab>('all');

  useEffect(() => {
    if (store.getState().currentUser) void store.getState().refreshFriends();
  }, [store]);

  return (
    <div className="friends">
      <header className="friends__header">
        <h2 className="friends__title">
          <Users size={20} aria-hidden="true" />
          Друзья
        </h2>
        <div className="friends__tabs" role="tablist" aria-label="Друзья">
          {TABS.map(({ id, label }) => (
            <button
              key={id}
              type="button"
              role="tab"
              id={`friends-tab-${id}`}
              aria-selected={tab === id}
              aria-controls="friends-panel"
              className={tab === id ? 'friends__tab friends__tab--selected' : 'friends__tab'}
              onClick={() => setTab(id)}
            >
              {label}
              {id === 'requests' && requestCount > 0 && (
                <CountBadge count={requestCount} cap={REQUEST_BADGE_CAP} />
              )}
            </button>
          ))}
        </div>
      </header>
      <div
        className="friends__panel"
        role="tabpanel"
        id="friends-panel"
        aria-labelledby={`friends-tab-${tab}`}
      >
        {tab === 'all' && <AllFriendsTab onAddFriend={() => setTab('add')} />}
        {tab === 'requests' && <FriendRequestsTab />}
        {tab === 'add' && <AddFriendForm />}
      </div>
    </div>
  );
}
