import { useId, useState } from 'react';
import { useAppState, useAppStoreApi } from '../../core/store/storeContext';
import { useDialogBusy } from '../../core/widgets/dialogBusy';
import { Dialog } from '../../core/widgets/Dialog';
import { AccountTab } from './AccountTab';
import { InterfaceTab } from './InterfaceTab';
import { SecurityTab } from './SecurityTab';
import { useSettingsOpening } from './settingsOpening';
import { SoundTab } from './SoundTab';
import './SettingsDialog.css';

type TabId = 'sound' | 'account' | 'interface' | 'security';

// The tab labels are the same in both languages.
const TABS: readonly { id: TabId; label: string }[] = [
  { id: 'sound', label: 'Звук' },
  { id: 'account', label: 'Аккаунт' },
  { id: 'interface', label: 'Интерфейс' },
  { id: 'security', label: 'Безопасность' },
];

export interface SettingsDialogProps {
  onClose(): void;
  /** Opens the update dialog. */
  onCheckForUpdates(): void;
}

/**
 * The user's settings, one tab per subject. Every tab stays mounted while the dialog is open,
 * so the typed nickname and the busy flag outlive a change of tab.
 */
export function SettingsDialog({ onClose, onCheckForUpdates }: SettingsDialogProps) {
  const store = useAppStoreApi();
  const user = useAppState((state) => state.currentUser);
  const { devices, version } = useSettingsOpening();
  const busy = useDialogBusy();
  const [tab, setTab] = useState<TabId>('sound');
  const ids = useId();

  // The field starts from the current name, again whenever another user signs in.
  const [nickname, setNickname] = useState(user?.name ?? '');
  const [nicknameOwner, setNicknameOwner] = useState(user?.id);
  if (user && user.id !== nicknameOwner) {
    setNicknameOwner(user.id);
    setNickname(user.name);
  }

  const signOut = () => {
    void store.getState().signOut();
    onClose();
  };

  return (
    <Dialog title="Настройки" onClose={onClose} closeButton wide>
      <div className="settings-dialog">
        <div
          className="settings-dialog__tabs"
          role="tablist"
          aria-label="Разделы настроек"
          aria-orientation="vertical"
        >
          {TABS.map((entry) => (
            <button
              key={entry.id}
              type="button"
              role="tab"
              id={`${ids}-tab-${entry.id}`}
              aria-controls={`${ids}-panel-${entry.id}`}
              aria-selected={entry.id === tab}
              className="settings-dialog__tab"
              onClick={() => setTab(entry.id)}
            >
              {entry.label}
            </button>
          ))}
        </div>
        {TABS.map((entry) => (
          <div
            key={entry.id}
            role="tabpanel"
            id={`${ids}-panel-${entry.id}`}
            aria-labelledby={`${ids}-tab-${entry.id}`}
            className="settings-dialog__panel"
            hidden={entry.id !== tab}
          >
            {entry.id === 'sound' && <SoundTab devices={devices} />}
            {entry.id === 'account' && user && (
              <AccountTab
                user={user}
                nickname={nickname}
                onNicknameChange={setNickname}
                busy={busy}
                version={version}
                onCheckForUpdates={onCheckForUpdates}
                onSignOut={signOut}
              />
            )}
            {entry.id === 'interface' && <InterfaceTab />}
            {entry.id === 'security' && <SecurityTab />}
          </div>
        ))}
      </div>
    </Dialog>
  );
}
