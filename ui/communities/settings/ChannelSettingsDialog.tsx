import { Hash, Volume2 } from 'lucide-react';
import { useId, useState } from 'react';
import type { ChannelRecord, ServerRank } from '../../core/store/records';
import { useAppStoreApi } from '../../core/store/storeContext';
import { Dialog } from '../../core/widgets/Dialog';
import { RANK_CHOICES, SLOWMODE_CHOICES } from './channelChoices';
import { saveChannelSettings, type ChannelEdits } from './saveChannelSettings';
import './settings.css';

/** A channel's name, who may write or speak in it, and a text channel's slow mode. */
export function ChannelSettingsDialog({
  serverId,
  channel,
  onClose,
}: {
  serverId: string;
  channel: ChannelRecord;
  onClose(): void;
}) {
  const store = useAppStoreApi();
  const ids = useId();
  const isVoice = channel.type === 'voice';
  const [edits, setEdits] = useState<ChannelEdits>({
    name: channel.name,
    writeRole: channel.writeRole ?? 'member',
    speakRole: channel.speakRole ?? 'member',
    slowmode: channel.slowmode ?? 0,
  });
  const [saving, setSaving] = useState(false);
  const rankField = isVoice ? 'speakRole' : 'writeRole';
  const rank = edits[rankField];
  const edit = (patch: Partial<ChannelEdits>) => setEdits((current) => ({ ...current, ...patch }));

  const save = async () => {
    setSaving(true);
    const saved = await saveChannelSettings(store.getState(), serverId, channel.id, edits);
    setSaving(false);
    if (!saved) return;
    store.getState().pushToast({ text: 'Настройки канала сохранены', type: 'success' });
    onClose();
  };

  return (
    <Dialog title="Настройки канала" onClose={onClose} closeButton>
      <p className="settings__kind">
        {isVoice ? <Volume2 size={16} aria-hidden="true" /> : <Hash size={16} aria-hidden="true" />}
        {channel.name}
      </p>
      <label className="settings-label" htmlFor={`${ids}-name`}>
        Название канала
      </label>
      <input
        id={`${ids}-name`}
        className="dialog__field"
        value={edits.name}
        onChange={(event) => edit({ name: event.target.value })}
      />
      <label className="settings-label" htmlFor={`${ids}-rank`}>
        {isVoice ? 'Кто может говорить' : 'Кто может писать'}
      </label>
      <select
        id={`${ids}-rank`}
        className="dialog__field"
        value={rank}
        onChange={(event) => edit({ [rankField]: event.target.value as ServerRank })}
      >
        {RANK_CHOICES.map(({ value, label }) => (
          <option key={value} value={value}>
            {label}
          </option>
        ))}
      </select>
      <p className="settings__hint">
        {RANK_CHOICES.find(({ value }) => value === rank)?.description}
      </p>
      {!isVoice && (
        <>
          <label className="settings-label" htmlFor={`${ids}-slowmode`}>
            Медленный режим (slowmode)
          </label>
          <select
            id={`${ids}-slowmode`}
            className="dialog__field"
            value={edits.slowmode}
            onChange={(event) => edit({ slowmode: Number(event.target.value) })}
          >
            {SLOWMODE_CHOICES.map(({ seconds, label }) => (
              <option key={seconds} value={seconds}>
                {label}
              </option>
            ))}
          </select>
          <p className="settings__hint">
            Каждый участник сможет писать не чаще, чем раз в выбранный промежуток времени.
          </p>
        </>
      )}
      <p className="dialog__text">
        Ограничение применяется ко всем участникам, включая будущих. Владелец и модераторы могут
        управлять каналом независимо от прав на сообщения.
      </p>
      <div className="dialog__buttons">
        <button type="button" className="dialog__button" onClick={onClose}>
          Отмена
        </button>
        <button
          type="button"
          className="dialog__button dialog__button--primary"
          disabled={saving || edits.name.trim() === ''}
          onClick={() => void save()}
        >
          Сохранить
        </button>
      </div>
    </Dialog>
  );
}
