import { useCallback, useId, useState, type ComponentType } from 'react';
import { rankAtLeast, userRankOn } from '../../core/members/ranks';
import type { ServerRank, ServerRecord } from '../../core/store/records';
import { useAppState } from '../../core/store/storeContext';
import { useConfirm } from '../../core/widgets/ConfirmDialog';
import { Dialog } from '../../core/widgets/Dialog';
import { BansTab } from '../moderation/BansTab';
import { LogTab } from '../moderation/LogTab';
import { MembersTab } from '../moderation/MembersTab';
import { RolesTab } from '../roles/RolesTab';
import { useDialogBusy } from '../../core/widgets/dialogBusy';
import { GeneralTab } from './GeneralTab';
import type { TabContext } from './tabContext';
import './settings.css';

type TabId = 'general' | 'members' | 'bans' | 'log' | 'roles';

interface TabEntry {
  id: TabId;
  label: string;
  /** The least rank that sees the tab. */
  rank: ServerRank;
  /** How the loaded count shows in the title: always once loaded, or only above 0. */
  count?: 'loaded' | 'aboveZero';
  Panel?: ComponentType<TabContext>;
}

const GENERAL: TabEntry = { id: 'general', label: 'Общие', rank: 'member' };

const TABS: readonly TabEntry[] = [
  GENERAL,
  { id: 'members', label: 'Участники', rank: 'member', count: 'loaded', Panel: MembersTab },
  { id: 'bans', label: 'Баны', rank: 'moderator', count: 'aboveZero', Panel: BansTab },
  { id: 'log', label: 'Журнал', rank: 'moderator', Panel: LogTab },
  { id: 'roles', label: 'Роли', rank: 'owner', count: 'aboveZero', Panel: RolesTab },
];

function tabTitle(tab: TabEntry, count: number | undefined): string {
  if (count === undefined || !tab.count) return tab.label;
  if (tab.count === 'aboveZero' && count === 0) return tab.label;
  return `${tab.label} (${count})`;
}

/**
 * The server's settings, one tab per subject, shown by the user's rank. A tab loads its list
 * each time it is chosen; one busy flag covers every action of the dialog.
 */
export function ServerSettingsDialog({
  server,
  onClose,
}: {
  server: ServerRecord;
  onClose(): void;
}) {
  const userId = useAppState((state) => state.currentUser?.id);
  const rank = userRankOn(server, userId);
  const busy = useDialogBusy();
  const [confirmation, ask] = useConfirm();
  const [tabId, setTabId] = useState<TabId>('general');
  const [counts, setCounts] = useState<Partial<Record<TabId, number>>>({});
  const ids = useId();
  const tabs = TABS.filter((tab) => rankAtLeast(rank, tab.rank));
  const tab = tabs.find(({ id }) => id === tabId) ?? GENERAL;
  const onCount = useCallback(
    (count: number) => setCounts((current) => ({ ...current, [tabId]: count })),
    [tabId],
  );
  const Panel = tab.Panel;

  return (
    <Dialog title="Настройки сервера" onClose={onClose} closeButton wide>
      <div className="settings__tabs" role="tablist" aria-label="Разделы">
        {tabs.map((entry) => (
          <button
            key={entry.id}
            type="button"
            role="tab"
            id={`${ids}-${entry.id}`}
            aria-selected={entry.id === tab.id}
            className="settings__tab"
            onClick={() => setTabId(entry.id)}
          >
            {tabTitle(entry, counts[entry.id])}
          </button>
        ))}
      </div>
      <div className="settings__body" role="tabpanel" aria-labelledby={`${ids}-${tab.id}`}>
        {Panel ? (
          // A new key on every choice: the tab loads its list each time it is opened.
          <Panel
            key={`${tab.id}-${server.id}`}
            serverId={server.id}
            rank={rank}
            busy={busy}
            ask={ask}
            onCount={onCount}
          />
        ) : (
          <GeneralTab server={server} rank={rank} busy={busy} ask={ask} onClose={onClose} />
        )}
      </div>
      {confirmation}
    </Dialog>
  );
}
