import { ownEntry } from '../../core/store/stateChanges';
import { useAppState } from '../../core/store/storeContext';
import type { VoiceMenuEntries } from '../../core/widgets/memberMenu/MemberContextMenu';
import type { VoiceCall } from '../call/voiceCall';
import { useCallState } from '../VoiceConnectionProvider';

/** Local mute and the 0–150 % volume of one participant, for the tile's member menu. */
export function useCallMenuEntries(call: VoiceCall, userId: string): VoiceMenuEntries {
  const mutedLocally = useCallState(call, (snapshot) => snapshot.mutedUsers[userId] === true);
  const volume = useAppState((state) => ownEntry(state.userVolumes, userId) ?? 1);
  return {
    mutedLocally,
    onToggleMute: () => call.toggleUserMute(userId),
    volume,
    onVolume: (value) => call.setUserVolume(userId, value),
  };
}
