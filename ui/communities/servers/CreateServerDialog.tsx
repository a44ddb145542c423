import { useState, type FormEvent } from 'react';
import { useAppState } from '../../core/store/storeContext';
import { Dialog } from '../../core/widgets/Dialog';
import { Spinner } from '../../core/widgets/Spinner';

export const CREATE_SERVER_FAILED = 'Не удалось создать сервер';

/**
 * Asks for a new server's name and creates it; the service adds a text and a voice channel.
 * The dialog closes once the server exists; after a failure it stays open with the name kept.
 */
export function CreateServerDialog({ onClose }: { onClose: () => void }) {
  const createServer = useAppState((state) => state.createServer);
  const [name, setName] = useState('');
  const [busy, setBusy] = useState(false);
  const [failed, setFailed] = useState(false);
  const trimmed = name.trim();

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (trimmed === '' || busy) return;
    setBusy(true);
    setFailed(false);
    const created = await createServer(trimmed);
    if (created) {
      onClose();
      return;
    }
    setBusy(false);
    setFailed(true);
  };

  return (
    <Dialog title="Создать сервер" onClose={onClose}>
      <form className="dialog__form" onSubmit={submit}>
        <p className="dialog__text">Автоматически создаётся текстовый и голосовой канал</p>
        <input
          className="dialog__field"
          value={name}
          onChange={(event) => setName(event.target.value)}
          placeholder="Название сервера..."
          aria-label="Название сервера"
          readOnly={busy}
          autoFocus
        />
        {failed && (
          <p className="dialog__error" role="alert">
            {CREATE_SERVER_FAILED}
          </p>
        )}
        <div className="dialog__buttons">
          <button type="button" className="dialog__button" onClick={onClose}>
            Отмена
          </button>
          <button
            type="submit"
            className="dialog__button dialog__button--primary"
            disabled={trimmed === '' || busy}
          >
            {busy && <Spinner />}
            Создать
          </button>
        </div>
      </form>
    </Dialog>
  );
}
