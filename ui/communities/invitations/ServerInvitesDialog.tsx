import { useEffect, useState } from 'react';
import type { ServerInvitation } from '../../core/store/records';
import { useAppState, useAppStoreApi } from '../../core/store/storeContext';
import { Avatar } from '../../core/widgets/avatar/Avatar';
import { Dialog } from '../../core/widgets/Dialog';
import { Spinner } from '../../core/widgets/Spinner';
import { ServerIcon } from '../servers/ServerIcon';
import './invitations.css';

/**
 * The invitations friends have sent, each accepted or declined from its row. Accepting closes
 * the dialog, the server now being the active one.
 */
export function ServerInvitesDialog({ onClose }: { onClose: () => void }) {
  const store = useAppStoreApi();
  const invites = useAppState((state) => state.serverInvites);

  useEffect(() => void store.getState().refreshServerInvites(), [store]);

  return (
    <Dialog title="Приглашения в серверы" onClose={onClose}>
      <p className="dialog__text">Друзья зовут тебя на свои серверы</p>
      {invites.length === 0 ? (
        <div className="invites__empty">
          <p className="invites__empty-title">Приглашений пока нет</p>
          <p className="dialog__text">Когда друг пригласит тебя на сервер, оно появится здесь.</p>
        </div>
      ) : (
        <ul className="invites__list">
          {invites.map((invite) => (
            <InviteRow key={invite.id} invite={invite} onAccepted={onClose} />
          ))}
        </ul>
      )}
    </Dialog>
  );
}

function InviteRow({ invite, onAccepted }: { invite: ServerInvitation; onAccepted: () => void }) {
  const store = useAppStoreApi();
  const [running, setRunning] = useState<'accept' | 'decline' | null>(null);
  const serverName = invite.server?.name ?? '';
  const fromName = invite.from_name ?? '';

  const accept = async () => {
    setRunning('accept');
    const joined = await store.getState().acceptServerInvite(invite);
    if (joined) onAccepted();
    else setRunning(null);
  };
  const decline = async () => {
    setRunning('decline');
    await store.getState().declineServerInvite(invite.id);
    setRunning(null);
  };

  return (
    <li className="invites__row">
      <Avatar src={invite.from_avatar ?? ''} name={fromName} size={40} />
      <div className="invites__what">
        <span className="invites__from">{fromName}</span>
        <span className="invites__server">
          <ServerIcon icon={invite.server?.icon} name={serverName} size={16} />
          приглашает на сервер «{serverName}»
        </span>
      </div>
      <div className="invites__buttons">
        <button
          type="button"
          className="dialog__button dialog__button--primary"
          disabled={running !== null}
          onClick={() => void accept()}
        >
          {running === 'accept' && <Spinner />}
          Принять
        </button>
        <button
          type="button"
          className="dialog__button"
          disabled={running !== null}
          onClick={() => void decline()}
        >
          Отклонить
        </button>
      </div>
    </li>
  );
}
