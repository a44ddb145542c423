import { useMemo, useState, type ReactNode } from 'react';
import type { ServerRecord } from '../../core/store/records';
import { selectActiveServer } from '../../core/store/selectors';
import { useAppState } from '../../core/store/storeContext';
import { userRankOn } from '../../core/members/ranks';
import { ChannelGroup } from './ChannelGroup';
import { HomeSidebar } from './HomeSidebar';
import { ServerHeaderMenu } from './ServerHeaderMenu';
import './ChannelSidebar.css';

/**
 * The second column: the open server's channels, or without one the home area with the
 * direct-message list the application hands in.
 */
export function ChannelSidebar({ directMessages }: { directMessages?: ReactNode }) {
  const server = useAppState(selectActiveServer);
  // Each server gets a sidebar of its own: folded groups and open fields do not carry over.
  return server ? (
    <ServerSidebar key={server.id} server={server} />
  ) : (
    <HomeSidebar directMessages={directMessages} />
  );
}

function ServerSidebar({ server }: { server: ServerRecord }) {
  const userId = useAppState((state) => state.currentUser?.id);
  const rank = userRankOn(server, userId);
  const [textChannels, voiceChannels] = useMemo(
    () => [
      server.channels.filter((channel) => channel.type === 'text'),
      server.channels.filter((channel) => channel.type === 'voice'),
    ],
    [server.channels],
  );

  return (
    <div className="channel-sidebar">
      <ServerHeaderMenu server={server} />
      <div className="channel-sidebar__body">
        {server.banner !== '' && <ServerBanner src={server.banner} />}
        <ChannelGroup server={server} type="text" channels={textChannels} rank={rank} />
        <ChannelGroup server={server} type="voice" channels={voiceChannels} rank={rank} />
      </div>
    </div>
  );
}

/** The server's banner picture; one that cannot be loaded is left out. */
function ServerBanner({ src }: { src: string }) {
  const [failedSrc, setFailedSrc] = useState<string | null>(null);
  if (failedSrc === src) return null;
  return (
    <img
      className="channel-sidebar__banner"
      src={src}
      alt=""
      draggable={false}
      onError={() => setFailedSrc(src)}
    />
  );
}
