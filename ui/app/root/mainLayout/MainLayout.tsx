import { Suspense, useEffect, useMemo, useState } from 'react';
import { JoinByLinkDialog } from '../../../communities/invitations/JoinByLinkDialog';
import { MemberList } from '../../../communities/members/MemberList';
import { ServerMemberMenuProvider } from '../../../communities/members/ServerMemberMenu';
import { ChannelSidebar } from '../../../communities/servers/ChannelSidebar';
import { ServerRail } from '../../../communities/servers/ServerRail';
import { DirectMessageList } from '../../../conversations/direct/DirectMessageList';
import { startActivityPoll } from '../../../conversations/presence/activityPoll';
import { ProfileHoverTrigger } from '../../../conversations/presence/ProfileHoverCard';
import { UserPanel } from '../../../conversations/presence/UserPanel';
import { SocialEntriesProvider } from '../../../core/social/socialEntries';
import { useAppState, useAppStoreApi } from '../../../core/store/storeContext';
import { lazyComponent } from '../../../core/widgets/lazyComponent';
import { StartupInviteSlot } from '../../../core/startupInvite/StartupInviteSlot';
import { VoiceConnectionProvider } from '../../../voice/VoiceConnectionProvider';
import { VoiceStatusBar } from '../../../voice/view/VoiceStatusBar';
import { sharedMicrophone } from '../../../voice/audio/sharedMicrophone';
import { openUpdateDialog } from '../../updates/updateDialogState';
import { MainArea } from './MainArea';
import { createSocialEntries } from './socialEntries';
import './MainLayout.css';

// Opened on demand: the layout's first draw comes without their code.
const ProfilePage = lazyComponent('the profile page', () =>
  import('../../../conversations/presence/ProfilePage').then((code) => code.ProfilePage),
);
const SettingsDialog = lazyComponent('the settings dialog', () =>
  import('../../../preferences/settings/SettingsDialog').then((code) => code.SettingsDialog),
);

/**
 * The signed-in window, left to right: server rail, channel sidebar, main area and, while a
 * listed server is active, its member list. The profile page lies over the main area while
 * one is open.
 */
export function MainLayout() {
  const store = useAppStoreApi();
  const socialEntries = useMemo(() => createSocialEntries(store), [store]);
  const activeServerId = useAppState((state) =>
    state.servers.some((server) => server.id === state.activeServerId)
      ? state.activeServerId
      : null,
  );
  const viewProfileId = useAppState((state) => state.viewProfileId);
  const [settingsOpen, setSettingsOpen] = useState(false);
  // This window lives exactly as long as someone is signed in: the foreground game is their
  // activity meanwhile, and the microphone, theirs too, closes with it.
  useEffect(() => startActivityPoll(store), [store]);
  useEffect(() => () => sharedMicrophone.release(), []);

  return (
    <VoiceConnectionProvider>
      <SocialEntriesProvider value={socialEntries}>
        <ServerMemberMenuProvider>
          <div className="main-layout">
            <nav className="main-layout__rail" aria-label="Серверы">
              <ServerRail />
            </nav>
            <aside className="main-layout__sidebar" aria-label="Каналы">
              <div className="main-layout__sidebar-body">
                <ChannelSidebar directMessages={<DirectMessageList />} />
              </div>
              <VoiceStatusBar />
              <UserPanel onOpenSettings={() => setSettingsOpen(true)} />
            </aside>
            <main className="main-layout__main">
              <MainArea />
              {viewProfileId !== null && (
                <Suspense fallback={null}>
                  <ProfilePage key={viewProfileId} userId={viewProfileId} />
                </Suspense>
              )}
            </main>
            {activeServerId && (
              <aside className="main-layout__members" aria-label="Участники">
                <MemberList
                  key={activeServerId}
                  serverId={activeServerId}
                  HoverTrigger={ProfileHoverTrigger}
                />
              </aside>
            )}
            <StartupInviteSlot dialog={JoinByLinkDialog} />
            {settingsOpen && (
              <Suspense fallback={null}>
                <SettingsDialog
                  onClose={() => setSettingsOpen(false)}
                  onCheckForUpdates={() => {
                    setSettingsOpen(false);
                    openUpdateDialog();
                  }}
                />
              </Suspense>
            )}
          </div>
        </ServerMemberMenuProvider>
      </SocialEntriesProvider>
    </VoiceConnectionProvider>
  );
}
