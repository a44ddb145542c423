import type { ChannelPermissionFields } from '../../core/service/api/servers';
import { parseRank } from '../../core/service/api/wireMapping';
import type { ChannelRecord } from '../../core/store/records';
import { callService } from '../../core/store/serviceCall';
import type { SliceCreator } from '../../core/store/slice';
import { changes, patched, updatedWhere } from '../../core/store/stateChanges';

/** Who may write and speak in a channel, and its slow mode; each resolves to whether it worked. */
export interface ChannelSettingsActions {
  updateChannelPerms(
    serverId: string,
    channelId: string,
    permissions: Required<ChannelPermissionFields>,
  ): Promise<boolean>;
  setChannelSlowmode(serverId: string, channelId: string, seconds: number): Promise<boolean>;
}

declare module '../../core/store/slice' {
  // eslint-disable-next-line @typescript-eslint/no-empty-object-type -- adds this slice to the store
  interface AppStore extends ChannelSettingsActions {}
}

export const createChannelSettingsSlice: SliceCreator<ChannelSettingsActions> = (
  set,
  get,
  { api },
) => {
  const updateChannel = (serverId: string, channelId: string, patch: Partial<ChannelRecord>) =>
    set((state) =>
      changes(state, {
        servers: updatedWhere(
          state.servers,
          ({ id }) => id === serverId,
          (server) => {
            const channels = updatedWhere(
              server.channels,
              ({ id }) => id === channelId,
              (channel) => patched(channel, patch),
            );
            return channels === server.channels ? server : { ...server, channels };
          },
        ),
      }),
    );

  return {
    async updateChannelPerms(serverId, channelId, permissions) {
      // Only the permissions change: the service keeps the name when it is sent empty.
      const done = await callService(
        get,
        'updateChannelPerms',
        () => api.renameChannel(channelId, '', permissions),
        'Не удалось изменить права канала',
      );
      if (!done) return false;
      const reply = done.reply.channel;
      const patch: Partial<ChannelRecord> = {
        writeRole: parseRank(reply?.write_role),
        speakRole: parseRank(reply?.speak_role),
      };
      if (typeof reply?.slowmode === 'number') patch.slowmode = reply.slowmode;
      updateChannel(serverId, channelId, patch);
      return true;
    },

    async setChannelSlowmode(serverId, channelId, seconds) {
      const done = await callService(
        get,
        'setChannelSlowmode',
        () => api.setChannelSlowmode(channelId, seconds),
        'Не удалось изменить медленный режим',
      );
      if (!done) return false;
      const sent = done.reply.channel?.slowmode;
      updateChannel(serverId, channelId, { slowmode: typeof sent === 'number' ? sent : seconds });
      return true;
    },
  };
};
