import { useCallback, useContext, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { createPortal } from 'react-dom';
import { copyText } from '../../host/pageFacilities';
import { useUiText } from '../../i18n/uiText';
import { useAppState, useAppStoreApi } from '../../store/storeContext';
import { Avatar } from '../avatar/Avatar';
import { MenuEntry, MenuSeparator } from './MenuEntry';
import {
  MENU_BOTTOM_ROOM_PX,
  MENU_BOTTOM_ROOM_WITH_VOLUME_PX,
  menuPosition,
} from './menuPlacement';
import { ServerMenuSectionsContext, type MenuServer } from './serverSections';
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
  /** The server the menu was opened on; without one it offers no server entries. */
  server?: MenuServer;
  /** Local mute and volume of another participant, given by the voice view. */
  voice?: VoiceMenuEntries;
  onClose(): void;
}

/** What the voice view adds to the menu for another participant. */
export interface VoiceMenuEntries {
  mutedLocally: boolean;
  onToggleMute(): void;
  /** Playback gain, 0 to 1.5. */
  volume: number;
  onVolume(volume: number): void;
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
  server,
  voice,
  onClose,
}: MemberContextMenuProps) {
  const setViewProfileId = useAppState((state) => state.setViewProfileId);
  const serverSections = useContext(ServerMenuSectionsContext);
  const menuRef = useRef<HTMLDivElement>(null);
  // Measured before the first paint, so that a long menu is never shown running off the window.
  const [height, setHeight] = useState(0);
  useLayoutEffect(() => setHeight(menuRef.current?.offsetHeight ?? 0), []);
  const offersVolume = voice !== undefined && !isSelf;
  const position = menuPosition(
    pointer,
    { width: window.innerWidth, height: window.innerHeight },
    offersVolume ? MENU_BOTTOM_ROOM_WITH_VOLUME_PX : MENU_BOTTOM_ROOM_PX,
    height,
  );

  useEffect(() => {
    const pressOutside = (event: MouseEvent) => {
      if (!menuRef.current?.contains(event.target as Node)) onClose();
    };
    const escape = (event: KeyboardEvent) => {
      if (event.key === 'Escape') onClose();
    };
    document.addEventListener('mousedown', pressOutside);
    document.addEventListener('keydown', escape);
    return () => {
      document.removeEventListener('mousedown', pressOutside);
      document.removeEventListener('keydown', escape);
    };
  }, [onClose]);

  // The focus moves into the menu, and back to what held it before as the menu goes: before
  // a chosen entry acts (so that a dialog it opens takes the focus from there, and gives it
  // back there), or once the menu is gone while it still holds the focus (Escape). A press
  // elsewhere moves the focus on by itself.
  const [opener] = useState(() => document.activeElement);
  const giveFocusBack = useCallback(() => {
    if (document.activeElement?.closest('.member-menu') && opener instanceof HTMLElement) {
      opener.focus();
    }
  }, [opener]);
  useLayoutEffect(() => {
    menuRef.current?.querySelector<HTMLElement>('[role="menuitem"]')?.focus();
    return giveFocusBack;
  }, [giveFocusBack]);

  const choose = (action: () => void) => () => {
    giveFocusBack();
    action();
    onClose();
  };
  /** How a server section's entry closes the menu once it has done its work. */
  const closeAfterEntry = choose(() => undefined);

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
          <MenuSeparator />
          <FriendEntry userId={user.id} />
          {offersVolume && <VoiceEntries voice={voice} onChoose={choose} />}
        </>
      )}
      {server && serverSections?.({ user, isSelf, server, onClose: closeAfterEntry })}
      <MenuSeparator />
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

/** Local mute, which closes the menu, and the volume slider, which keeps it open. */
function VoiceEntries({
  voice,
  onChoose,
}: {
  voice: VoiceMenuEntries;
  onChoose(action: () => void): () => void;
}) {
  const text = useUiText();
  const percent = Math.round(voice.volume * 100);
  return (
    <>
      <MenuEntry onChoose={onChoose(voice.onToggleMute)}>
        {voice.mutedLocally ? 'Включить звук' : 'Заглушить'}
      </MenuEntry>
      <label className="member-menu__volume">
        <span>
          {text('volume')} <span>{percent}%</span>
        </span>
        <input
          type="range"
          min={0}
          max={150}
          step={1}
          value={percent}
          onChange={(event) => voice.onVolume(Number(event.target.value) / 100)}
        />
      </label>
    </>
  );
}
