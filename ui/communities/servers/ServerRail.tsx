import { Plus, Users } from 'lucide-react';
import { useState } from 'react';
import { selectActiveServer } from '../../core/store/selectors';
import { useAppState } from '../../core/store/storeContext';
import { CreateServerDialog } from './CreateServerDialog';
import { RailTooltip } from './RailTooltip';
import { ServerTile } from './ServerTile';
import './ServerRail.css';

/** The left-most column: the friends area, one tile per server, and creating a server. */
export function ServerRail() {
  const servers = useAppState((state) => state.servers);
  const homeActive = useAppState((state) => selectActiveServer(state) === null);
  const setActiveServer = useAppState((state) => state.setActiveServer);
  const [creating, setCreating] = useState(false);

  return (
    <div className="server-rail">
      <RailTooltip text="Друзья">
        <button
          type="button"
          className={homeActive ? 'rail-button rail-button--active' : 'rail-button'}
          aria-label="Друзья"
          aria-current={homeActive ? 'page' : undefined}
          onClick={() => setActiveServer(null)}
        >
          <span className="rail-button__glyph">
            <Users size={22} />
          </span>
        </button>
      </RailTooltip>
      <div className="server-rail__separator" />
      <ul className="server-rail__servers">
        {servers.map((server) => (
          <li key={server.id}>
            <ServerTile server={server} />
          </li>
        ))}
      </ul>
      <RailTooltip text="Создать сервер">
        <button
          type="button"
          className="rail-button rail-button--create"
          aria-label="Создать сервер"
          onClick={() => setCreating(true)}
        >
          <span className="rail-button__glyph">
            <Plus size={22} />
          </span>
        </button>
      </RailTooltip>
      {creating && <CreateServerDialog onClose={() => setCreating(false)} />}
    </div>
  );
}
