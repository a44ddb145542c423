import { useState } from 'react';
import { ImageError, pickImage } from '../../core/images/imageFiles';
import type { ServerRank, ServerRecord } from '../../core/store/records';
import { useAppStoreApi } from '../../core/store/storeContext';
import { ServerIcon } from '../servers/ServerIcon';
import type { DialogBusy } from '../../core/widgets/dialogBusy';
import { maySaveGeneral, type GeneralEdits } from './generalSave';

const ICON_SIDE = 256;
const BANNER_SIDE = 680;

export function deleteServerQuestion(name: string): string {
  return `Вы уверены, что хотите удалить сервер "${name}"? Это действие необратимо.`;
}

/** The server's icon, banner and name for the owner; for the other ranks, what they are. */
export function GeneralTab({
  server,
  rank,
  busy,
  ask,
  onClose,
}: {
  server: ServerRecord;
  rank: ServerRank;
  busy: DialogBusy;
  ask(question: string): Promise<boolean>;
  onClose(): void;
}) {
  if (rank !== 'owner') {
    return (
      <div className="settings__panel">
        <p className="dialog__text">
          Вы {rank === 'moderator' ? 'модератор' : 'участник'} этого сервера
        </p>
        <p className="dialog__text">
          Изменять название и удалять сервер может только владелец. Перейдите на вкладку
          «Участники», чтобы посмотреть список участников.
        </p>
      </div>
    );
  }
  return <OwnerForm server={server} busy={busy} ask={ask} onClose={onClose} />;
}

function OwnerForm({
  server,
  busy,
  ask,
  onClose,
}: {
  server: ServerRecord;
  busy: DialogBusy;
  ask(question: string): Promise<boolean>;
  onClose(): void;
}) {
  const store = useAppStoreApi();
  const [edits, setEdits] = useState<GeneralEdits>({
    name: server.name,
    icon: server.icon ?? '',
    banner: server.banner ?? '',
  });
  const edit = (patch: Partial<GeneralEdits>) => setEdits((current) => ({ ...current, ...patch }));

  const pick = async (field: 'icon' | 'banner') => {
    try {
      const image = await pickImage(field === 'icon' ? ICON_SIDE : BANNER_SIDE);
      edit({ [field]: image });
    } catch (error) {
      const fallback =
        field === 'icon' ? 'Не удалось загрузить иконку' : 'Не удалось загрузить баннер';
      const text = error instanceof ImageError ? error.message : fallback;
      store.getState().pushToast({ text: text || fallback, type: 'error' });
    }
  };

  const save = () =>
    busy.run(async () => {
      await store.getState().renameServer(server.id, edits.name.trim(), edits.icon, edits.banner);
      onClose();
    });

  const remove = async () => {
    if (!(await ask(deleteServerQuestion(server.name)))) return;
    await busy.run(async () => {
      await store.getState().deleteServer(server.id);
      store.getState().setActiveServer(null);
      onClose();
    });
  };

  return (
    <div className="settings__panel">
      <span className="settings-label">Иконка сервера</span>
      <div className="settings__image-row">
        <ServerIcon icon={edits.icon} name={edits.name || server.name} size={64} />
        <button type="button" className="dialog__button" onClick={() => void pick('icon')}>
          Загрузить картинку
        </button>
        <button
          type="button"
          className="dialog__button"
          disabled={edits.icon === ''}
          onClick={() => edit({ icon: '' })}
        >
          Сбросить
        </button>
      </div>
      <p className="settings__hint">PNG / JPG / WEBP. Автоматически сжимается до 256px.</p>

      <span className="settings-label">Баннер сервера</span>
      {edits.banner ? (
        <img className="settings__banner" src={edits.banner} alt="Баннер сервера" />
      ) : (
        <div className="settings__banner settings__banner--empty" />
      )}
      <div className="settings__image-row">
        <button type="button" className="dialog__button" onClick={() => void pick('banner')}>
          Загрузить баннер
        </button>
        <button
          type="button"
          className="dialog__button"
          disabled={edits.banner === ''}
          onClick={() => edit({ banner: '' })}
        >
          Сбросить
        </button>
      </div>
      <p className="settings__hint">
        Отображается в шапке списка каналов. PNG / JPG / WEBP, сжимается автоматически.
      </p>

      <label className="settings-label" htmlFor="server-settings-name">
        Название сервера
      </label>
      <input
        id="server-settings-name"
        className="dialog__field"
        value={edits.name}
        onChange={(event) => edit({ name: event.target.value })}
      />
      <div className="dialog__buttons">
        <button
          type="button"
          className="dialog__button dialog__button--danger"
          disabled={busy.busy}
          onClick={() => void remove()}
        >
          Удалить сервер
        </button>
        <button
          type="button"
          className="dialog__button dialog__button--primary"
          disabled={busy.busy || !maySaveGeneral(server, edits)}
          onClick={() => void save()}
        >
          Сохранить
        </button>
      </div>
    </div>
  );
}
