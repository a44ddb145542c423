import { Headphones, HeadphoneOff, Mic, MicOff, PhoneOff } from 'lucide-react';
import { IconButton } from '../../core/widgets/IconButton';
import { useAppState } from '../../core/store/storeContext';
import type { VoiceCall } from '../call/voiceCall';

/** Microphone, sound and hang-up under the tiles, and the line saying the call is up. */
export function CallControls({ call, channelName }: { call: VoiceCall; channelName: string }) {
  const micMuted = useAppState((state) => state.micMuted);
  const deafened = useAppState((state) => state.deafened);
  const leaveVoice = useAppState((state) => state.leaveVoice);
  const micLabel = micMuted ? 'Включить микрофон' : 'Выключить микрофон';
  const soundLabel = deafened ? 'Включить звук' : 'Выключить звук';
  return (
    <footer className="voice-controls">
      <div className="voice-controls__buttons">
        <IconButton
          className="voice-controls__button"
          label={micLabel}
          pressed={micMuted}
          onClick={() => call.setMuted(!micMuted)}
        >
          {micMuted ? <MicOff aria-hidden="true" /> : <Mic aria-hidden="true" />}
        </IconButton>
        <IconButton
          className="voice-controls__button"
          label={soundLabel}
          pressed={deafened}
          onClick={() => call.setDeafened(!deafened)}
        >
          {deafened ? <HeadphoneOff aria-hidden="true" /> : <Headphones aria-hidden="true" />}
        </IconButton>
        <IconButton
          className="voice-controls__button voice-controls__hang-up"
          label="Завершить звонок"
          onClick={leaveVoice}
        >
          <PhoneOff aria-hidden="true" />
        </IconButton>
      </div>
      <p className="voice-controls__status">
        <span className="voice-dot" aria-hidden="true" />
        Голосовая связь подключена · {channelName}
      </p>
    </footer>
  );
}
