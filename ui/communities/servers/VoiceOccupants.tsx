import { useMemo } from 'react';
import { useAppState } from '../../core/store/storeContext';
import { Avatar } from '../../core/widgets/avatar/Avatar';

const OCCUPANT_AVATAR_SIZE = 20;

/** Everyone the service reports in a voice channel, listed under its row. */
export function VoiceOccupants({ channelId }: { channelId: string }) {
  const voiceStates = useAppState((state) => state.globalVoiceStates);
  const myId = useAppState((state) => state.currentUser?.id);
  const occupants = useMemo(
    () => Object.entries(voiceStates).filter(([, entry]) => entry.roomId === channelId),
    [voiceStates, channelId],
  );
  if (occupants.length === 0) return null;

  return (
    <ul className="voice-occupants" aria-label="В голосовом канале">
      {occupants.map(([userId, entry]) => (
        <li key={userId} className="voice-occupants__entry">
          <Avatar
            src={entry.avatar}
            name={entry.name}
            size={OCCUPANT_AVATAR_SIZE}
            frame={entry.frame}
          />
          <span className="voice-occupants__name">{entry.name}</span>
          {userId !== myId && (
            <span className="voice-occupants__dot" aria-hidden="true">
              ●
            </span>
          )}
        </li>
      ))}
    </ul>
  );
}
