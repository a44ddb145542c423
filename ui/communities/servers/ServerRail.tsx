import { Plus, Users } from 'lucide-react';
import { useState } from 'react';
import { selectActiveServer } from '../../core/store/selectors';
import { useAppState } from '../../core/store/storeContext';
import { ServerInvitesButton } from '../invitations/ServerInvitesButton';
import { CreateServerDialog } from './CreateServerDialog';
import { RailButton } from './RailButton';
import { ServerTile } from './ServerTile';
import './ServerRail.css';

/**
 * The left-most column: the friends area, the server invitations, one tile per server, and
 * creating a server.
 */
export function ServerRail() {
  const servers = useAppState((state) => state.servers);
  const homeActive = useAppState((state) => selectActiveServer(state) === null);
  const setActiveServer = useAppState((state) => state.setActiveServer);
  const [creating, setCreating] = useState(false);

  return (
    <div className="server-rail">
      <RailButton label="Друзья" active={homeActive} onClick={() => setActiveServer(null)}>
        <span className="rail-button__glyph">
          <Users size={22} />
        </span>
      </RailButton>
      <ServerInvitesButton />
      <div className="server-rail__separator" />
      <ul className="server-rail__servers">
        {servers.map((server) => (
          <li key={server.id}>
            <ServerTile server={server} />
          </li>
        ))}
      </ul>
      <RailButton
        label="Создать сервер"
        className="rail-button--create"
        onClick={() => setCreating(true)}
      >
        <span className="rail-button__glyph">
          <Plus size={22} />
        </span>
      </RailButton>
      {creating && <CreateServerDialog onClose={() => setCreating(false)} />}
    </div>
  );
}
