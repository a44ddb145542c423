import { Mic, MicOff, Headphones, HeadphoneOff, PhoneOff, Volume2 } from 'lucide-react';
import { IconButton } from '../../core/widgets/IconButton';
import { useUiText } from '../../core/i18n/uiText';
import { useAppState } from '../../core/store/storeContext';
import { useVoiceCall } from '../VoiceConnectionProvider';
import { PulsingDot } from './CallPulses';
import './VoiceChannelView.css';

/** The foot of the channel sidebar while a voice channel is joined: where, and the three controls. */
export function VoiceStatusBar() {
  const voiceConnection = useAppState((state) => state.voiceConnection);
  const server = useAppState((state) =>
    state.servers.find(({ id }) => id === state.voiceConnection?.serverId),
  );
  const micMuted = useAppState((state) => state.micMuted);
  const deafened = useAppState((state) => state.deafened);
  const leaveVoice = useAppState((state) => state.leaveVoice);
  const setMicMuted = useAppState((state) => state.setMicMuted);
  const setDeafened = useAppState((state) => state.setDeafened);
  const call = useVoiceCall();
  const text = useUiText();
  if (!voiceConnection) return null;

  const channelName =
    server?.channels.find(({ id }) => id === voiceConnection.roomId)?.name ?? 'Голосовой канал';
  const micLabel = text(micMuted ? 'unmuteMic' : 'muteMic');
  const deafenLabel = text(deafened ? 'undeafen' : 'deafen');
  const leaveLabel = text('leaveCall');
  return (
    <section className="voice-status" aria-label="Голосовая связь">
      <div className="voice-status__where">
        <span className="voice-status__channel">
          <PulsingDot />
          <Volume2 aria-hidden="true" size={14} />
          {channelName}
        </span>
        <span className="voice-status__server">на сервере {server?.name ?? '…'}</span>
      </div>
      <IconButton
        className="voice-status__button"
        label={micLabel}
        pressed={micMuted}
        onClick={() => (call ? call.setMuted(!micMuted) : setMicMuted(!micMuted))}
      >
        {micMuted ? <MicOff size={16} aria-hidden="true" /> : <Mic size={16} aria-hidden="true" />}
      </IconButton>
      <IconButton
        className="voice-status__button"
        label={deafenLabel}
        pressed={deafened}
        onClick={() => setDeafened(!deafened)}
      >
        {deafened ? (
          <HeadphoneOff size={16} aria-hidden="true" />
        ) : (
          <Headphones size={16} aria-hidden="true" />
        )}
      </IconButton>
      <IconButton className="voice-status__button" label={leaveLabel} onClick={leaveVoice}>
        <PhoneOff size={16} aria-hidden="true" />
      </IconButton>
    </section>
  );
}
