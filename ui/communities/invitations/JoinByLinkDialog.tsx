import { useState, type FormEvent } from 'react';
import type { JoinByLinkDialogProps } from '../../core/startupInvite/StartupInviteSlot';
import { useAppStoreApi } from '../../core/store/storeContext';
import { Dialog } from '../../core/widgets/Dialog';
import { Spinner } from '../../core/widgets/Spinner';
import { failureText } from './dialogErrors';

const EMPTY_CODE = 'Вставь код или ссылку-приглашение';

/**
 * Joins a server with an invite link or code, sent as typed (trimmed). A failure keeps the
 * dialog and the text; success closes it with a toast.
 */
export function JoinByLinkDialog({ initialCode, onClose }: JoinByLinkDialogProps) {
  const store = useAppStoreApi();
  const [code, setCode] = useState(initialCode);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');
  const trimmed = code.trim();

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (busy || trimmed === '') return;
    setBusy(true);
    setError('');
    try {
      const server = await store.getState().joinServerByLink(trimmed);
      store
        .getState()
        .pushToast({ text: `Вы вступили на сервер «${server.name}»`, type: 'success' });
      onClose();
    } catch (failure) {
      setError(failureText(failure, 'Не удалось вступить по ссылке'));
      setBusy(false);
    }
  };

  return (
    <Dialog title="Вступить по ссылке" onClose={onClose}>
      <form className="dialog__form" onSubmit={submit}>
        <p className="dialog__text">Вставь код или полную ссылку-приглашение</p>
        <input
          className="dialog__field"
          value={code}
          onChange={(event) => setCode(event.target.value)}
          placeholder="https://.../invite/XXXXXXXX  или просто XXXXXXXX"
          aria-label="Код или ссылка-приглашение"
          readOnly={busy}
          autoFocus
          onKeyDown={(event) => {
            // The button is disabled while the field is empty, so Enter is answered here.
            if (event.key === 'Enter' && trimmed === '') setError(EMPTY_CODE);
          }}
        />
        {error && (
          <p className="dialog__error" role="alert">
            {error}
          </p>
        )}
        <div className="dialog__buttons">
          <button
            type="submit"
            className="dialog__button dialog__button--primary"
            disabled={busy || trimmed === ''}
          >
            {busy && <Spinner />}
            Вступить на сервер
          </button>
        </div>
      </form>
    </Dialog>
  );
}
