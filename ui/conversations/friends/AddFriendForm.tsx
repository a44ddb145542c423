import { useEffect, useRef, useState } from 'react';
import { useAppStoreApi } from '../../core/store/storeContext';
import { Spinner } from '../../core/widgets/Spinner';
import type { AddFriendOutcome } from './friendsSlice';

/** How long a result stays under the field. */
export const ADD_FRIEND_MESSAGE_MS = 4000;

interface FormMessage {
  text: string;
  isError: boolean;
}

const CANNOT_ADD_SELF: FormMessage = { text: 'Нельзя добавить самого себя.', isError: true };

function messageFor(outcome: AddFriendOutcome, typed: string): FormMessage {
  switch (outcome) {
    case 'sent':
      return { text: `Запрос отправлен пользователю ${typed}!`, isError: false };
    case 'notFound':
      return { text: 'Пользователь не найден.', isError: true };
    case 'failed':
      return { text: 'Ошибка при добавлении. Попробуйте позже.', isError: true };
  }
}

/**
 * Sends a friend request to a user named by nickname. A result of a search stays 4 s; being
 * told one cannot add oneself stays until the next attempt. The field keeps its text unless
 * the request went out.
 */
export function AddFriendForm() {
  const store = useAppStoreApi();
  const [text, setText] = useState('');
  const [busy, setBusy] = useState(false);
  const [message, setMessage] = useState<FormMessage | null>(null);
  const clearTimer = useRef<ReturnType<typeof setTimeout>>(undefined);
  useEffect(() => () => clearTimeout(clearTimer.current), []);

  const submit = async () => {
    const typed = text.trim();
    if (!typed || busy || !store.getState().currentUser) return;
    clearTimeout(clearTimer.current);
    const own = store.getState().currentUser?.name ?? '';
    if (typed.toLowerCase() === own.toLowerCase()) {
      setMessage(CANNOT_ADD_SELF);
      return;
    }
    setBusy(true);
    setMessage(null);
    const outcome = await store.getState().addFriendByNickname(typed);
    setMessage(messageFor(outcome, typed));
    if (outcome === 'sent') setText('');
    setBusy(false);
    clearTimer.current = setTimeout(() => setMessage(null), ADD_FRIEND_MESSAGE_MS);
  };

  return (
    <form
      className="add-friend"
      onSubmit={(event) => {
        event.preventDefault();
        void submit();
      }}
    >
      <h3 className="friends__heading">Добавить друга</h3>
      <p className="add-friend__text">
        Введи ник пользователя из базы данных Zephro, чтобы добавить его в друзья.
      </p>
      <div className="add-friend__row">
        <input
          className="add-friend__field"
          aria-label="Ник пользователя"
          placeholder="Ник пользователя (точное совпадение)"
          value={text}
          autoFocus
          onChange={(event) => setText(event.target.value)}
        />
        <button
          type="submit"
          className="friends__button friends__button--primary"
          disabled={busy || text.trim() === ''}
        >
          {busy && <Spinner label="Отправка" />}
          Добавить
        </button>
      </div>
      {message && (
        <p
          className={message.isError ? 'add-friend__message--error' : 'add-friend__message--ok'}
          role={message.isError ? 'alert' : 'status'}
        >
          {message.text}
        </p>
      )}
    </form>
  );
}
