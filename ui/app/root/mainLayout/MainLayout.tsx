import { ChannelSidebar } from '../../../communities/servers/ChannelSidebar';
import { ServerRail } from '../../../communities/servers/ServerRail';
import { useAppState } from '../../../core/store/storeContext';
import { StartupInviteSlot } from '../../../core/startupInvite/StartupInviteSlot';
import { VoiceConnectionProvider } from '../../../voice/VoiceConnectionProvider';
import { VoiceStatusBar } from '../../../voice/view/VoiceStatusBar';
import { MainArea } from './MainArea';
import './MainLayout.css';

/**
 * The signed-in window, left to right: server rail, channel sidebar, main area and, while a
 * listed server is active, its member list. The profile page lies over the main area while
 * one is open.
 */
export function MainLayout() {
  const serverActive = useAppState((state) =>
    state.servers.some((server) => server.id === state.activeServerId),
  );
  const profileOpen = useAppState((state) => state.viewProfileId !== null);

  return (
    <VoiceConnectionProvider>
      <div className="main-layout">
        <nav className="main-layout__rail" aria-label="Серверы">
          <ServerRail />
        </nav>
        <aside className="main-layout__sidebar" aria-label="Каналы">
          <div className="main-layout__sidebar-channels">
            <ChannelSidebar />
          </div>
          <VoiceStatusBar />
        </aside>
        <main className="main-layout__main">
          <MainArea />
          {profileOpen && <section className="main-layout__profile" aria-label="Профиль" />}
        </main>
        {serverActive && <aside className="main-layout__members" aria-label="Участники" />}
        <StartupInviteSlot />
      </div>
    </VoiceConnectionProvider>
  );
}
