import { useCallback } from 'react';
import { useAppStoreApi } from '../../core/store/storeContext';
import { TabLoading } from '../settings/settingsWidgets';
import type { TabContext } from '../settings/tabContext';
import { useTabList } from '../settings/useTabList';
import { logLine, moderationDate } from './moderationTexts';

/** What moderators did on the server, in the service's order. */
export function LogTab({ serverId }: TabContext) {
  const store = useAppStoreApi();
  const load = useCallback(() => store.getState().loadServerLog(serverId), [store, serverId]);
  const [entries] = useTabList(load);

  if (entries === null) return <TabLoading />;
  if (entries.length === 0) {
    return <p className="dialog__text">Журнал пуст. Действия модерации появятся здесь.</p>;
  }
  return (
    <ol className="settings__list" aria-label="Журнал">
      {entries.map((entry) => (
        <li key={entry.id} className="settings__log-entry">
          <span>{logLine(entry)}</span>
          <span className="settings__hint">{moderationDate(entry.created_at ?? 0)}</span>
        </li>
      ))}
    </ol>
  );
}
