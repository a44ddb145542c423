import { Check, Copy } from 'lucide-react';
import { useEffect, useState } from 'react';
import { copyText } from '../../core/host/pageFacilities';
import type { FriendProfile, ServerRecord } from '../../core/store/records';
import { useAppState, useAppStoreApi } from '../../core/store/storeContext';
import { Avatar } from '../../core/widgets/avatar/Avatar';
import { Dialog } from '../../core/widgets/Dialog';
import { Spinner } from '../../core/widgets/Spinner';
import { failureText } from './dialogErrors';
import type { InviteLink } from './invitationsSlice';
import { LINK_USE_CHOICES, linkUsesText } from './inviteLinkText';
import { useTimedFlag } from './useTimedFlag';
import './invitations.css';

/** How long the copy button shows its done mark. */
export const COPIED_MARK_MS = 2000;
/** How long a friend's row reads "Отправлено". */
export const SENT_MARK_MS = 2500;

/**
 * Brings people onto a server: its invite link, made and copied here, or an invitation to one
 * of the user's friends. Errors show inside the dialog.
 */
export function InviteFriendsDialog({
  server,
  onClose,
}: {
  server: ServerRecord;
  onClose: () => void;
}) {
  const store = useAppStoreApi();
  const [error, setError] = useState('');

  useEffect(() => void store.getState().refreshFriends(), [store]);

  return (
    <Dialog title="Пригласить друзей" onClose={onClose}>
      <p className="dialog__text">Выбери друга, чтобы пригласить его на сервер «{server.name}».</p>
      <LinkSection serverId={server.id} onError={setError} />
      <div className="invites__divider">или пригласи друга</div>
      <FriendSection server={server} onError={setError} />
      {error && (
        <p className="dialog__error" role="alert">
          {error}
        </p>
      )}
    </Dialog>
  );
}

/** Reports a failure text, or '' when an action starts and the old one should go. */
type ErrorReport = (text: string) => void;

function LinkSection({ serverId, onError }: { serverId: string; onError: ErrorReport }) {
  const store = useAppStoreApi();
  const [link, setLink] = useState<InviteLink | null>(null);
  const [uses, setUses] = useState(0);
  const [creating, setCreating] = useState(false);
  const [copied, markCopied] = useTimedFlag(COPIED_MARK_MS);

  useEffect(() => {
    let current = true;
    void store
      .getState()
      .fetchServerInviteLink(serverId)
      .then((found) => {
        if (current && found) setLink(found);
      });
    return () => {
      current = false;
    };
  }, [store, serverId]);

  const create = async () => {
    setCreating(true);
    onError('');
    try {
      setLink(await store.getState().createServerInviteLink(serverId, uses));
    } catch (failure) {
      onError(failureText(failure, 'Не удалось создать ссылку'));
    } finally {
      setCreating(false);
    }
  };

  const copy = async () => {
    if (link && (await copyText(link.url))) markCopied();
  };

  return (
    <section className="invites__link" aria-label="Ссылка-приглашение">
      <h3 className="invites__section-title">Ссылка-приглашение</h3>
      {link ? (
        <>
          <div className="invites__link-row">
            <input
              className="dialog__field"
              value={link.url}
              readOnly
              aria-label="Ссылка-приглашение"
            />
            <button
              type="button"
              className="dialog__button"
              title="Копировать"
              aria-label="Копировать"
              onClick={() => void copy()}
            >
              {copied ? (
                <Check size={16} aria-hidden="true" />
              ) : (
                <Copy size={16} aria-hidden="true" />
              )}
            </button>
          </div>
          <p className="dialog__text">{linkUsesText(link.maxUses)}</p>
          <button
            type="button"
            className="dialog__button"
            disabled={creating}
            onClick={() => void create()}
          >
            {creating && <Spinner />}
            Создать новую ссылку
          </button>
        </>
      ) : (
        <div className="invites__link-row">
          <select
            className="dialog__field"
            aria-label="Сколько раз можно использовать"
            value={uses}
            onChange={(event) => setUses(Number(event.target.value))}
          >
            {LINK_USE_CHOICES.map((choice) => (
              <option key={choice.uses} value={choice.uses}>
                {choice.label}
              </option>
            ))}
          </select>
          <button
            type="button"
            className="dialog__button dialog__button--primary"
            disabled={creating}
            onClick={() => void create()}
          >
            {creating && <Spinner />}
            Создать ссылку
          </button>
        </div>
      )}
    </section>
  );
}

function FriendSection({ server, onError }: { server: ServerRecord; onError: ErrorReport }) {
  const userId = useAppState((state) => state.currentUser?.id);
  const friends = useAppState((state) => state.friendProfiles);
  const [query, setQuery] = useState('');
  const others = friends.filter(({ id }) => id !== userId);
  const wanted = query.toLowerCase();
  const shown = others.filter(({ name }) => name.toLowerCase().includes(wanted));

  return (
    <section className="invites__friends" aria-label="Друзья">
      <input
        className="dialog__field"
        type="search"
        placeholder="Поиск по друзьям..."
        aria-label="Поиск по друзьям"
        value={query}
        onChange={(event) => setQuery(event.target.value)}
      />
      {others.length === 0 ? (
        <div className="invites__empty">
          <p className="invites__empty-title">У тебя пока нет друзей</p>
          <p className="dialog__text">Сначала добавь друга, чтобы пригласить его на сервер.</p>
        </div>
      ) : shown.length === 0 ? (
        <div className="invites__empty">
          <p className="invites__empty-title">Никого не найдено</p>
          <p className="dialog__text">Попробуй другой запрос.</p>
        </div>
      ) : (
        <ul className="invites__list">
          {shown.map((friend) => (
            <FriendInviteRow key={friend.id} friend={friend} server={server} onError={onError} />
          ))}
        </ul>
      )}
    </section>
  );
}

function FriendInviteRow({
  friend,
  server,
  onError,
}: {
  friend: FriendProfile;
  server: ServerRecord;
  onError: ErrorReport;
}) {
  const store = useAppStoreApi();
  const [busy, setBusy] = useState(false);
  const [sent, markSent] = useTimedFlag(SENT_MARK_MS);

  const invite = async () => {
    setBusy(true);
    onError('');
    try {
      await store.getState().inviteFriendToServer(friend.id, server);
      markSent();
    } catch (failure) {
      onError(failureText(failure, 'Не удалось отправить приглашение'));
    } finally {
      setBusy(false);
    }
  };

  return (
    <li className="invites__row">
      <Avatar src={friend.avatar} name={friend.name} size={32} frame={friend.avatarFrame} />
      <span className="invites__from">{friend.name}</span>
      <div className="invites__buttons">
        {sent ? (
          <span className="invites__sent" role="status">
            <Check size={16} aria-hidden="true" />
            Отправлено
          </span>
        ) : (
          <button
            type="button"
            className="dialog__button dialog__button--primary"
            disabled={busy}
            onClick={() => void invite()}
          >
            {busy && <Spinner />}
            Пригласить
          </button>
        )}
      </div>
    </li>
  );
}
