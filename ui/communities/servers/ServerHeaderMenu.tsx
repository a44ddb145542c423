import { ChevronDown, LogOut, Settings, UserPlus } from 'lucide-react';
import { useEffect, useEffectEvent, useId, useRef, useState, type KeyboardEvent } from 'react';
import type { ServerRecord } from '../../core/store/records';
import { useAppState } from '../../core/store/storeContext';
import { rankAtLeast, userRankOn } from '../../core/members/ranks';
import { useNotice } from '../../core/widgets/ConfirmDialog';
import { InviteFriendsDialog } from '../invitations/InviteFriendsDialog';
import { ServerSettingsDialog } from '../settings/ServerSettingsDialog';

export const OWNER_CANNOT_LEAVE =
  'Вы владелец сервера — чтобы удалить его, используйте «Настройки сервера» → «Удалить сервер».';

/**
 * The server's name at the top of the sidebar, opening the server menu. An owner who asks to
 * leave is told how to delete the server instead, and nothing is sent.
 */
export function ServerHeaderMenu({ server }: { server: ServerRecord }) {
  const userId = useAppState((state) => state.currentUser?.id);
  const leaveServer = useAppState((state) => state.leaveServer);
  const [open, setOpen] = useState(false);
  const [settingsOpen, setSettingsOpen] = useState(false);
  const [inviting, setInviting] = useState(false);
  const [notice, tell] = useNotice('Покинуть сервер');
  const mayInvite = rankAtLeast(userRankOn(server, userId), 'moderator');
  const rootRef = useRef<HTMLDivElement>(null);
  const menuId = useId();

  const closeOnOutsidePress = useEffectEvent((event: PointerEvent) => {
    if (!rootRef.current?.contains(event.target as Node)) setOpen(false);
  });
  useEffect(() => {
    if (!open) return;
    const listener = (event: PointerEvent) => closeOnOutsidePress(event);
    document.addEventListener('pointerdown', listener, true);
    return () => document.removeEventListener('pointerdown', listener, true);
  }, [open]);

  const leave = () => {
    setOpen(false);
    if (userRankOn(server, userId) === 'owner') {
      void tell(OWNER_CANNOT_LEAVE);
      return;
    }
    void leaveServer(server.id);
  };

  const closeOnEscape = (event: KeyboardEvent) => {
    if (event.key !== 'Escape' || !open) return;
    event.stopPropagation();
    setOpen(false);
  };

  return (
    <div className="server-header" ref={rootRef} onKeyDown={closeOnEscape}>
      <button
        type="button"
        className="server-header__button"
        aria-haspopup="menu"
        aria-expanded={open}
        aria-controls={open ? menuId : undefined}
        onClick={() => setOpen(!open)}
      >
        <span className="server-header__name">{server.name}</span>
        <ChevronDown
          className={open ? 'server-header__chevron--open' : undefined}
          size={18}
          aria-hidden="true"
        />
      </button>
      {open && (
        <div className="server-menu" role="menu" id={menuId} aria-label={server.name}>
          {mayInvite && (
            <button
              type="button"
              role="menuitem"
              className="server-menu__item"
              autoFocus
              onClick={() => {
                setOpen(false);
                setInviting(true);
              }}
            >
              Пригласить друзей
              <UserPlus size={16} aria-hidden="true" />
            </button>
          )}
          <button
            type="button"
            role="menuitem"
            className="server-menu__item"
            autoFocus={!mayInvite}
            onClick={() => {
              setOpen(false);
              setSettingsOpen(true);
            }}
          >
            Настройки сервера
            <Settings size={16} aria-hidden="true" />
          </button>
          <div className="server-menu__separator" role="separator" />
          <button
            type="button"
            role="menuitem"
            className="server-menu__item server-menu__item--danger"
            onClick={leave}
          >
            Покинуть сервер
            <LogOut size={16} aria-hidden="true" />
          </button>
        </div>
      )}
      {notice}
      {inviting && <InviteFriendsDialog server={server} onClose={() => setInviting(false)} />}
      {settingsOpen && (
        <ServerSettingsDialog server={server} onClose={() => setSettingsOpen(false)} />
      )}
    </div>
  );
}
