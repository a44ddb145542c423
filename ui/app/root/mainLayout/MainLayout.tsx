import { JoinByLinkDialog } from '../../../communities/invitations/JoinByLinkDialog';
import { MemberList } from '../../../communities/members/MemberList';
import { ServerMemberMenuProvider } from '../../../communities/members/ServerMemberMenu';
import { ChannelSidebar } from '../../../communities/servers/ChannelSidebar';
import { ServerRail } from '../../../communities/servers/ServerRail';
import { DirectMessageList } from '../../../conversations/direct/DirectMessageList';
import { useAppState } from '../../../core/store/storeContext';
import { StartupInviteSlot } from '../../../core/startupInvite/StartupInviteSlot';
import { MainArea } from './MainArea';
import './MainLayout.css';

/**
 * The signed-in window, left to right: server rail, channel sidebar, main area and, while a
 * listed server is active, its member list. The profile page lies over the main area while
 * one is open.
 */
export function MainLayout() {
  const activeServerId = useAppState((state) =>
    state.servers.some((server) => server.id === state.activeServerId)
      ? state.activeServerId
      : null,
  );
  const profileOpen = useAppState((state) => state.viewProfileId !== null);

  return (
    <ServerMemberMenuProvider>
      <div className="main-layout">
        <nav className="main-layout__rail" aria-label="Серверы">
          <ServerRail />
        </nav>
        <aside className="main-layout__sidebar" aria-label="Каналы">
          <ChannelSidebar directMessages={<DirectMessageList />} />
        </aside>
        <main className="main-layout__main">
          <MainArea />
          {profileOpen && <section className="main-layout__profile" aria-label="Профиль" />}
        </main>
        {activeServerId && (
          <aside className="main-layout__members" aria-label="Участники">
            <MemberList key={activeServerId} serverId={activeServerId} />
          </aside>
        )}
        <StartupInviteSlot dialog={JoinByLinkDialog} />
      </div>
    </ServerMemberMenuProvider>
  );
}
