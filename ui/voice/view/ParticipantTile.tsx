import { HeadphoneOff, Loader, MicOff, VolumeX } from 'lucide-react';
import type { MouseEvent } from 'react';
import { Avatar } from '../../core/widgets/avatar/Avatar';
import { SpeakingPulse } from './CallPulses';
import { connectionStateLabel } from './participantCount';

export interface ParticipantTileProps {
  name: string;
  color?: string;
  avatar: string;
  frame: string;
  /** The user's own tile; others show their connection state. */
  self?: { muted: boolean; deafened: boolean; speaking: boolean };
  other?: { state: string | undefined; mutedLocally: boolean };
  onOpenMenu(event: MouseEvent<HTMLElement>): void;
}

/** One participant: the avatar in its ring, the marks over it, the name and a state line. */
export function ParticipantTile({
  name,
  color,
  avatar,
  frame,
  self,
  other,
  onOpenMenu,
}: ParticipantTileProps) {
  const silenced = self ? self.muted || self.deafened : false;
  const speaking = self ? self.speaking && !self.muted : false;
  const connected = other?.state === 'connected';
  const selfRing = silenced ? 'red' : 'faint';
  const ring = self ? selfRing : connected ? 'green' : 'yellow';

  const label = self ? 'Вы' : connectionStateLabel(other?.state);
  const open = (event: MouseEvent<HTMLElement>) => {
    event.preventDefault();
    event.stopPropagation();
    onOpenMenu(event);
  };

  return (
    <li
      className="voice-tile"
      aria-label={name}
      data-speaking={speaking ? 'true' : undefined}
      onClick={open}
      onContextMenu={open}
    >
      <span className={`voice-tile__ring voice-tile__ring--${ring}`}>
        {self && (
          <span
            className={speaking ? 'voice-tile__glow voice-tile__glow--on' : 'voice-tile__glow'}
            aria-hidden="true"
          />
        )}
        {speaking && <SpeakingPulse />}
        <Avatar
          src={avatar}
          name={name}
          size={128}
          frame={frame}
          shape="rounded"
          dimmed={silenced || (other?.mutedLocally ?? false)}
        />
        {self?.deafened && <HeadphoneOff className="voice-tile__mark" aria-label="Звук выключен" />}
        {self && !self.deafened && self.muted && (
          <MicOff className="voice-tile__mark" aria-label="Микрофон выключен" />
        )}
        {other?.mutedLocally && <VolumeX className="voice-tile__mark" aria-label="Заглушён" />}
        {other && !connected && (
          <Loader className="voice-tile__mark voice-tile__busy" aria-label="Подключение" />
        )}
      </span>
      <span className="voice-tile__name" style={{ color }}>
        {name}
      </span>
      <span className="voice-tile__state">{label}</span>
    </li>
  );
}
