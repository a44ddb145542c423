import { useEffect, useRef, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { copyText } from '../../core/host/pageFacilities';
import { useAppState } from '../../core/store/storeContext';
import { Avatar } from '../../conversations/profile/Avatar';
import { menuPosition } from './menuPlacement';
import './MemberContextMenu.css';

/** The user a member context menu is about. */
export interface MenuUser {
  id: string;
  name: string;
  avatar: string;
  avatarFrame: string;
}

export interface MemberContextMenuProps {
  user: MenuUser;
  /** The menu is about the signed-in user. */
  isSelf: boolean;
  /** Where the pointer was when the menu was asked for. */
  pointer: { x: number; y: number };
  onClose(): void;
}

/**
 * The pop-up menu on a user, opened at the pointer: who it is about, then what can be done.
 * A press outside it or Escape closes it; choosing an entry does it and closes it.
 */
export function MemberContextMenu({ user, isSelf, pointer, onClose }: MemberContextMenuProps) {
  const setViewProfileId = useAppState((state) => state.setViewProfileId);
  const menuRef = useRef<HTMLDivElement>(null);
  const position = menuPosition(pointer, { width: window.innerWidth, height: window.innerHeight });

  useEffect(() => {
    const pressOutside = (event: MouseEvent) => {
      if (!menuRef.current?.contains(event.target as Node)) onClose();
    };
    const escape = (event: KeyboardEvent) => {
      if (event.key === 'Escape') onClose();
    };
    document.addEventListener('mousedown', pressOutside);
    document.addEventListener('keydown', escape);
    menuRef.current?.querySelector<HTMLElement>('[role="menuitem"]')?.focus();
    return () => {
      document.removeEventListener('mousedown', pressOutside);
      document.removeEventListener('keydown', escape);
    };
  }, [onClose]);

  const choose = (action: () => void) => () => {
    action();
    onClose();
  };

  return createPortal(
    <div
      ref={menuRef}
      className="member-menu"
      role="menu"
      aria-label={user.name}
      style={{ left: position.left, top: position.top }}
      onContextMenu={(event) => event.preventDefault()}
    >
      <div className="member-menu__header">
        <Avatar
          src={user.avatar}
          name={user.name}
          size={36}
          frame={user.avatarFrame}
          shape="rounded"
        />
        <div className="member-menu__who">
          <span className="member-menu__name">{user.name}</span>
          <span className="member-menu__note">{isSelf ? 'Вы' : 'В канале'}</span>
        </div>
      </div>
      <MenuEntry onChoose={choose(() => setViewProfileId(user.id))}>Просмотр профиля</MenuEntry>
      <div className="member-menu__separator" role="separator" />
      <MenuEntry onChoose={choose(() => void copyText(user.id))}>Копировать ID</MenuEntry>
    </div>,
    document.body,
  );
}

function MenuEntry({ onChoose, children }: { onChoose(): void; children: ReactNode }) {
  return (
    <button type="button" role="menuitem" className="member-menu__entry" onClick={onChoose}>
      {children}
    </button>
  );
}
