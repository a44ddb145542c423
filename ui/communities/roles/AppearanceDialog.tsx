import { useEffect, useState } from 'react';
import { ownEntry } from '../../core/store/stateChanges';
import { useAppState } from '../../core/store/storeContext';
import { Dialog } from '../../core/widgets/Dialog';
import { NICK_PALETTE, pickerStart } from './roleColors';
import './roles.css';

const NICK_LIMIT = 32;
const SAVED_MARK_MS = 1600;

/** The user's own nickname and name colour on one server, as the other members see them. */
export function AppearanceDialog({ serverId, onClose }: { serverId: string; onClose(): void }) {
  const serverName = useAppState(
    (state) => state.servers.find(({ id }) => id === serverId)?.name ?? '',
  );
  const user = useAppState((state) => state.currentUser);
  const own = useAppState((state) =>
    ownEntry(state.serverMembers, serverId)?.find(({ id }) => id === user?.id),
  );
  const updateMyAppearance = useAppState((state) => state.updateMyAppearance);
  const [nick, setNick] = useState(own?.serverNick ?? '');
  const [saving, setSaving] = useState(false);
  const [saved, setSaved] = useState(false);
  const color = own?.nickColor ?? '';

  useEffect(() => {
    if (!saved) return;
    const timer = setTimeout(() => setSaved(false), SAVED_MARK_MS);
    return () => clearTimeout(timer);
  }, [saved]);

  const saveNick = async () => {
    setSaving(true);
    const done = await updateMyAppearance(serverId, { nick: nick.trim().slice(0, NICK_LIMIT) });
    setSaving(false);
    if (done) setSaved(true);
  };
  const chooseColor = (value: string) => void updateMyAppearance(serverId, { color: value });

  return (
    <Dialog title="Оформление на сервере" onClose={onClose} closeButton>
      <p className="dialog__text">Сервер «{serverName}» — видно только здесь</p>
      <label className="settings-label" htmlFor="appearance-nick">
        Ник на сервере
      </label>
      <div className="appearance__row">
        <input
          id="appearance-nick"
          className="dialog__field"
          value={nick}
          maxLength={NICK_LIMIT}
          placeholder={user?.name || 'Ник на этом сервере'}
          onChange={(event) => setNick(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === 'Enter' && !saving) void saveNick();
          }}
        />
        <button
          type="button"
          className="dialog__button dialog__button--primary"
          disabled={saving}
          onClick={() => void saveNick()}
        >
          {saved ? 'Готово' : 'Сохранить'}
        </button>
      </div>
      <span className="settings-label">Цвет ника</span>
      <div className="appearance__palette" role="radiogroup" aria-label="Цвет ника">
        {NICK_PALETTE.map((value) => (
          <button
            key={value}
            type="button"
            role="radio"
            aria-checked={value.toLowerCase() === color.toLowerCase()}
            aria-label={value}
            title={value}
            className="appearance__swatch"
            style={{ background: value }}
            onClick={() => chooseColor(value)}
          />
        ))}
      </div>
      <div className="appearance__row">
        <label className="appearance__custom">
          <input
            type="color"
            value={pickerStart(color)}
            onChange={(event) => chooseColor(event.target.value)}
          />
          Свой цвет
        </label>
        <button type="button" className="dialog__button" onClick={() => chooseColor('')}>
          Сбросить
        </button>
      </div>
      <p className="dialog__text">
        Цвет и ник отображаются у ваших сообщений и в списке участников. Если вам назначена роль с
        цветом — цвет берётся от неё; свой цвет используется, пока ролей нет.
      </p>
    </Dialog>
  );
}
