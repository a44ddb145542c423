import { Volume2 } from 'lucide-react';
import type { ServerRecord } from '../../core/store/records';
import { useAppState } from '../../core/store/storeContext';
import { RailButton } from './RailButton';
import { ServerIcon } from './ServerIcon';
import {
  SERVER_BADGE_CAP,
  badgeText,
  selectServerUnreadCount,
  selectServerVoiceCount,
  serverTileTooltip,
} from './unreadBadges';

const SERVER_ICON_SIZE = 44;
const VOICE_MARK = 'Кто-то в голосовом чате';

/** One server of the rail: its icon, its unread badge while another server is open, voice. */
export function ServerTile({ server }: { server: ServerRecord }) {
  const active = useAppState((state) => state.activeServerId === server.id);
  const unread = useAppState((state) => selectServerUnreadCount(state, server));
  const voiceCount = useAppState((state) => selectServerVoiceCount(state, server));
  const setActiveServer = useAppState((state) => state.setActiveServer);
  const tooltip = serverTileTooltip(server.name, unread, voiceCount);

  return (
    <RailButton label={tooltip} active={active} onClick={() => setActiveServer(server.id)}>
      <ServerIcon icon={server.icon} name={server.name} size={SERVER_ICON_SIZE} />
      {!active && unread > 0 && (
        <span className="rail-button__badge">{badgeText(unread, SERVER_BADGE_CAP)}</span>
      )}
      {voiceCount > 0 && (
        <span className="rail-button__voice" role="img" aria-label={VOICE_MARK} title={VOICE_MARK}>
          <Volume2 size={10} strokeWidth={3} />
        </span>
      )}
    </RailButton>
  );
}
