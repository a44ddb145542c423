import { useId } from 'react';
import { useUiText } from '../../core/i18n/uiText';
import { ownEntry } from '../../core/store/stateChanges';
import { useAppState } from '../../core/store/storeContext';
import type { VoiceCall } from '../call/voiceCall';
import { useCallSnapshot } from '../VoiceConnectionProvider';

/** Local mute and the 0–150 % volume of one participant, for the tile's member menu. */
export function CallMenuEntries({ call, userId }: { call: VoiceCall; userId: string }) {
  const { mutedUsers } = useCallSnapshot(call);
  const volume = useAppState((state) => ownEntry(state.userVolumes, userId) ?? 1);
  const text = useUiText();
  const sliderId = useId();
  const percent = Math.round(volume * 100);
  return (
    <>
      <button
        type="button"
        role="menuitem"
        className="member-menu__entry"
        onClick={() => call.toggleUserMute(userId)}
      >
        {mutedUsers[userId] ? 'Включить звук' : 'Заглушить'}
      </button>
      <div className="voice-volume">
        <label className="voice-volume__label" htmlFor={sliderId}>
          <span>{text('volume')}</span>
          <span>{percent}%</span>
        </label>
        <input
          id={sliderId}
          type="range"
          min={0}
          max={150}
          step={1}
          value={percent}
          onChange={(event) => call.setUserVolume(userId, Number(event.target.value) / 100)}
        />
      </div>
    </>
  );
}
