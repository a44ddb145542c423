import type { ServerRank } from '../../core/store/records';
import type { AppStore } from '../../core/store/slice';

export interface ChannelEdits {
  name: string;
  writeRole: ServerRank;
  speakRole: ServerRank;
  slowmode: number;
}

/**
 * Saves a channel's settings one step after the other: the name, then who may write and
 * speak (the one not shown for this kind of channel as it was loaded), then the slow mode
 * (a voice channel sends its stored value). Each step tells its own failure; the later steps
 * still run. Resolves to whether every step worked.
 */
export async function saveChannelSettings(
  store: Pick<AppStore, 'renameChannel' | 'updateChannelPerms' | 'setChannelSlowmode'>,
  serverId: string,
  channelId: string,
  edits: ChannelEdits,
): Promise<boolean> {
  const renamed = await store.renameChannel(serverId, channelId, edits.name.trim());
  const permitted = await store.updateChannelPerms(serverId, channelId, {
    write_role: edits.writeRole,
    speak_role: edits.speakRole,
  });
  const slowed = await store.setChannelSlowmode(serverId, channelId, edits.slowmode);
  return renamed && permitted && slowed;
}
