import { Settings } from 'lucide-react';
import { useCallback, useRef, useState } from 'react';
import { useShallow } from 'zustand/react/shallow';
import { useUiText } from '../../core/i18n/uiText';
import { useAppState } from '../../core/store/storeContext';
import { Avatar } from '../../core/widgets/avatar/Avatar';
import { ownStatusLine } from './presenceDisplay';
import { StatusDot } from './StatusDot';
import { StatusMenu } from './StatusMenu';
import './presence.css';

export interface UserPanelProps {
  /** What the gear button does; the button is left out while nothing is given. */
  onOpenSettings?(): void;
}

/** The signed-in user at the foot of the sidebar: face, name, status line and settings. */
export function UserPanel({ onOpenSettings }: UserPanelProps) {
  const text = useUiText();
  const user = useAppState((state) => state.currentUser);
  const presence = useAppState(
    useShallow((state) => ({
      status: state.myStatus,
      activity: state.myActivity,
      customStatus: state.myCustomStatus,
    })),
  );
  const openProfile = useAppState((state) => state.setViewProfileId);
  const [menuOpen, setMenuOpen] = useState(false);
  const statusLineRef = useRef<HTMLButtonElement>(null);
  const closeMenu = useCallback(() => setMenuOpen(false), []);
  if (!user) return null;

  return (
    <section className="user-panel" aria-label="Ваш профиль">
      {menuOpen && <StatusMenu anchorRef={statusLineRef} onClose={closeMenu} />}
      <span className="user-panel__avatar">
        <Avatar
          src={user.avatar}
          name={user.name}
          size={32}
          frame={user.avatarFrame}
          onClick={() => openProfile(user.id)}
        />
        <StatusDot status={presence.status} size={12} overlay />
      </span>
      <div className="user-panel__who">
        <button type="button" className="user-panel__name" onClick={() => openProfile(user.id)}>
          {user.name}
        </button>
        <button
          ref={statusLineRef}
          type="button"
          className="user-panel__status"
          aria-expanded={menuOpen}
          aria-haspopup="dialog"
          title={text('setStatus')}
          onClick={() => setMenuOpen((open) => !open)}
        >
          {ownStatusLine(presence, text)}
        </button>
      </div>
      {onOpenSettings && (
        <button
          type="button"
          className="user-panel__settings"
          title="Настройки"
          aria-label="Настройки"
          onClick={onOpenSettings}
        >
          <Settings size={18} aria-hidden="true" />
        </button>
      )}
    </section>
  );
}
