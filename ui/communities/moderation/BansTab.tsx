import { useCallback } from 'react';
import type { WireBan } from '../../core/service/api/wire';
import { useAppStoreApi } from '../../core/store/storeContext';
import { Avatar } from '../../core/widgets/avatar/Avatar';
import { TabLoading } from '../settings/settingsWidgets';
import type { TabContext } from '../settings/tabContext';
import { useTabList } from '../settings/useTabList';
import { banTerm } from './moderationTexts';

/** The server's bans, each with its reason and term, and a way to lift it. */
export function BansTab({ serverId, busy, ask, onCount }: TabContext) {
  const store = useAppStoreApi();
  const load = useCallback(() => store.getState().loadBans(serverId), [store, serverId]);
  const [bans, setBans] = useTabList(load, onCount);

  if (bans === null) return <TabLoading />;
  if (bans.length === 0) return <p className="dialog__text">Нет забаненных пользователей</p>;

  const unban = async (ban: WireBan) => {
    const name = ban.nickname ?? '';
    if (!(await ask(`Разбанить ${name}?`))) return;
    await busy.run(async () => {
      if (await store.getState().unbanMember(serverId, { id: ban.user_id, name })) {
        const rest = (bans ?? []).filter(({ user_id }) => user_id !== ban.user_id);
        setBans(rest);
        onCount(rest.length);
      }
    });
  };

  return (
    <ul className="settings__list">
      {bans.map((ban) => (
        <li key={ban.user_id} className="settings__row">
          <Avatar src={ban.avatar ?? ''} name={ban.nickname ?? ''} size={36} />
          <span className="settings__row-text">
            <span className="settings__row-name">{ban.nickname}</span>
            <span className="settings__hint">{banTerm(ban)}</span>
          </span>
          <button
            type="button"
            className="dialog__button settings__row-actions"
            disabled={busy.busy}
            onClick={() => void unban(ban)}
          >
            Разбанить
          </button>
        </li>
      ))}
    </ul>
  );
}
