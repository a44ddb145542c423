import { useEffect, useRef, useState, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { copyText } from '../../host/pageFacilities';
import { useAppState, useAppStoreApi } from '../../store/storeContext';
import { Avatar } from '../avatar/Avatar';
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
  /** Pinning the message the menu was opened on, where the user may pin. */
  pin?: { pinned: boolean; onToggle(): void };
  /** Editing the own message the menu was opened on, where its place allows it. */
  onEditMessage?(): void;
  /** Deleting the message the menu was opened on, where the user may. */
  onDeleteMessage?(): void;
  /** Entries the opener adds about the user in its own place (a call's mute and volume). */
  children?: ReactNode;
  onClose(): void;
}

/**
 * The pop-up menu on a user, opened at the pointer: who it is about, then what can be done.
 * A press outside it or Escape closes it; choosing an entry does it and closes it.
 */
export function MemberContextMenu({
  user,
  isSelf,
  pointer,
  pin,
  onEditMessage,
  onDeleteMessage,
  children,
  onClose,
}: MemberContextMenuProps) {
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
      {children}
      {pin && (
        <MenuEntry onChoose={choose(pin.onToggle)}>
          {pin.pinned ? 'Открепить сообщение' : 'Закрепить сообщение'}
        </MenuEntry>
      )}
      {isSelf && onEditMessage && (
        <MenuEntry onChoose={choose(onEditMessage)}>Редактировать сообщение</MenuEntry>
      )}
      {onDeleteMessage && (
        <MenuEntry danger onChoose={choose(onDeleteMessage)}>
          Удалить сообщение
        </MenuEntry>
      )}
      {!isSelf && (
        <>
          <div className="member-menu__separator" role="separator" />
          <FriendEntry userId={user.id} />
        </>
      )}
      <div className="member-menu__separator" role="separator" />
      <MenuEntry onChoose={choose(() => void copyText(user.id))}>Копировать ID</MenuEntry>
    </div>,
    document.body,
  );
}

/**
 * "Добавить в друзья" for someone who was not a friend when the menu opened. It stays in the
 * open menu and reads "Запрос отправлен" once the request is on its way.
 */
function FriendEntry({ userId }: { userId: string }) {
  const store = useAppStoreApi();
  const [relation, setRelation] = useState<'friend' | 'none' | 'asked'>(() =>
    store.getState().friendProfiles.some(({ id }) => id === userId) ? 'friend' : 'none',
  );
  if (relation === 'friend') return <MenuEntry disabled>В друзьях</MenuEntry>;
  if (relation === 'asked') return <MenuEntry disabled>Запрос отправлен</MenuEntry>;
  const ask = () => {
    setRelation('asked');
    void store.getState().sendFriendRequest(userId);
  };
  return <MenuEntry onChoose={ask}>Добавить в друзья</MenuEntry>;
}

function MenuEntry({
  onChoose,
  danger = false,
  disabled = false,
  children,
}: {
  onChoose?(): void;
  danger?: boolean;
  disabled?: boolean;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      role="menuitem"
      className={danger ? 'member-menu__entry member-menu__entry--danger' : 'member-menu__entry'}
      disabled={disabled}
      onClick={onChoose}
    >
      {children}
    </button>
  );
}
