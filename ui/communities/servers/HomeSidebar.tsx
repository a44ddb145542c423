import { Users } from 'lucide-react';
import { useAppState } from '../../core/store/storeContext';

/**
 * The sidebar while no server is open: the friends entry above the list of direct
 * conversations, which fills the section below it.
 */
export function HomeSidebar() {
  const friendsOpen = useAppState((state) => state.activeRoom === null);
  const setActiveRoom = useAppState((state) => state.setActiveRoom);

  return (
    <div className="channel-sidebar">
      <header className="channel-sidebar__header">
        <h2 className="channel-sidebar__title">Личные сообщения</h2>
      </header>
      <div className="channel-sidebar__body">
        <button
          type="button"
          className={friendsOpen ? 'home-entry home-entry--active' : 'home-entry'}
          aria-current={friendsOpen ? 'page' : undefined}
          onClick={() => setActiveRoom(null)}
        >
          <Users size={20} aria-hidden="true" />
          Друзья
        </button>
        <section className="channel-sidebar__direct-messages" aria-label="Личные сообщения" />
      </div>
    </div>
  );
}
