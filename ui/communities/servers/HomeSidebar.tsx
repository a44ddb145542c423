import { Users } from 'lucide-react';
import { useEffect, type ReactNode } from 'react';
import { useAppState, useAppStoreApi } from '../../core/store/storeContext';
import { JoinByLinkEntry } from '../invitations/JoinByLinkEntry';

/**
 * The sidebar while no server is open: the friends entry, then the direct-message section
 * with whatever the application puts into it. Entering this state reloads the friend lists.
 */
export function HomeSidebar({ directMessages }: { directMessages?: ReactNode }) {
  const store = useAppStoreApi();
  const friendsOpen = useAppState((state) => state.activeRoom === null);
  const setActiveRoom = useAppState((state) => state.setActiveRoom);
  const signedIn = useAppState((state) => state.currentUser !== null);

  useEffect(() => {
    if (signedIn) void store.getState().refreshFriends();
  }, [store, signedIn]);

  return (
    <div className="channel-sidebar">
      <header className="channel-sidebar__header">
        <h2 className="channel-sidebar__title">Личные сообщения</h2>
      </header>
      <div className="channel-sidebar__body channel-sidebar__body--home">
        <button
          type="button"
          className={friendsOpen ? 'home-entry home-entry--active' : 'home-entry'}
          aria-current={friendsOpen ? 'page' : undefined}
          onClick={() => setActiveRoom(null)}
        >
          <Users size={20} aria-hidden="true" />
          Друзья
        </button>
        <section className="channel-sidebar__direct-messages" aria-label="Личные сообщения">
          <h3 className="channel-sidebar__section-title">Личные сообщения</h3>
          <JoinByLinkEntry />
          {directMessages}
        </section>
      </div>
    </div>
  );
}
