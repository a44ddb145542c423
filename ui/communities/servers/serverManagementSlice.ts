import type { ChannelType, ServerRecord } from '../../core/store/records';
import { serviceErrorText } from '../../core/service/requestError';
import type { SliceCreator } from '../../core/store/slice';
import { changes, patched, updatedWhere } from '../../core/store/stateChanges';
import { mapChannel, mapServer } from '../../core/service/api/wireMapping';
import { withoutChannel, withoutServer } from './serverRemoval';

/** Store actions that change the user's servers and their channels through the service. */
export interface ServerManagementActions {
  /**
   * Creates a server owned by the user and makes it active. Resolves to its record, or to
   * undefined after a failure, which is only logged.
   */
  createServer(name: string, icon?: string): Promise<ServerRecord | undefined>;
  /** Renames a server; an icon or banner given is changed with it. */
  renameServer(serverId: string, name: string, icon?: string, banner?: string): Promise<boolean>;
  deleteServer(serverId: string): Promise<boolean>;
  leaveServer(serverId: string): Promise<boolean>;
  addChannel(serverId: string, name: string, type: ChannelType): Promise<boolean>;
  renameChannel(serverId: string, channelId: string, name: string): Promise<boolean>;
  deleteChannel(serverId: string, channelId: string): Promise<boolean>;
}

declare module '../../core/store/slice' {
  // eslint-disable-next-line @typescript-eslint/no-empty-object-type -- adds this slice to the store
  interface AppStore extends ServerManagementActions {}
}

export const FAILURE_TEXTS = {
  renameServer: 'Не удалось переименовать сервер',
  deleteServer: 'Не удалось удалить сервер',
  leaveServer: 'Не удалось покинуть сервер',
  addChannel: 'Не удалось создать канал',
  renameChannel: 'Не удалось переименовать канал',
  deleteChannel: 'Не удалось удалить канал',
} as const;

/** The list with the entry put in place of the one with its id, or appended when new. */
function withRecord<T extends { id: string }>(list: T[], entry: T): T[] {
  return list.some(({ id }) => id === entry.id)
    ? list.map((current) => (current.id === entry.id ? entry : current))
    : [...list, entry];
}

export const createServerManagementSlice: SliceCreator<ServerManagementActions> = (
  set,
  get,
  { api },
) => {
  /**
   * Runs a service call and applies its result. A failure leaves the store as it was and
   * tells the user why: the service's own words when it gave some, else the fixed text.
   */
  async function attempt<Reply>(
    action: keyof typeof FAILURE_TEXTS,
    call: () => Promise<Reply>,
    apply: (reply: Reply) => void,
  ): Promise<boolean> {
    let reply: Reply;
    try {
      reply = await call();
    } catch (error) {
      console.error(`${action} failed:`, error);
      get().pushToast({ text: serviceErrorText(error) ?? FAILURE_TEXTS[action], type: 'error' });
      return false;
    }
    apply(reply);
    return true;
  }

  const updateServer = (serverId: string, update: (server: ServerRecord) => ServerRecord) =>
    set((state) =>
      changes(state, {
        servers: updatedWhere(state.servers, (server) => server.id === serverId, update),
      }),
    );

  return {
    async createServer(name, icon) {
      try {
        const { server } = await api.createServer(name, icon);
        const mapped = mapServer(server);
        if (!mapped) throw new Error('the reply names no server');
        // The realtime gateway may have listed the new server already: it is never listed twice.
        const record: ServerRecord = { ...mapped, myRole: 'owner' };
        set((state) => ({
          servers: withRecord(state.servers, record),
          activeServerId: record.id,
          activeRoom: null,
        }));
        return record;
      } catch (error) {
        console.error('createServer failed:', error);
        return undefined;
      }
    },

    renameServer: (serverId, name, icon, banner) =>
      attempt(
        'renameServer',
        () => api.renameServer(serverId, name, icon, banner),
        () =>
          updateServer(serverId, (server) =>
            patched(server, {
              name,
              ...(icon === undefined ? {} : { icon }),
              ...(banner === undefined ? {} : { banner }),
            }),
          ),
      ),

    deleteServer: (serverId) =>
      attempt(
        'deleteServer',
        () => api.deleteServer(serverId),
        () => set((state) => withoutServer(state, serverId)),
      ),

    leaveServer: (serverId) =>
      attempt(
        'leaveServer',
        () => api.leaveServer(serverId),
        () => set((state) => withoutServer(state, serverId)),
      ),

    addChannel: (serverId, name, type) =>
      attempt(
        'addChannel',
        () => api.addChannel(serverId, name, type),
        ({ channel }) => {
          const record = mapChannel(channel);
          if (!record) return;
          updateServer(serverId, (server) => ({
            ...server,
            channels: withRecord(server.channels, record),
          }));
        },
      ),

    renameChannel: (serverId, channelId, name) =>
      attempt(
        'renameChannel',
        () => api.renameChannel(channelId, name),
        ({ channel }) => {
          // The service's spelling of the name wins, as the next refresh would show it.
          const newName = typeof channel?.name === 'string' ? channel.name : name;
          updateServer(serverId, (server) => {
            const channels = updatedWhere(
              server.channels,
              ({ id }) => id === channelId,
              (entry) => patched(entry, { name: newName }),
            );
            return channels === server.channels ? server : { ...server, channels };
          });
        },
      ),

    deleteChannel: (serverId, channelId) =>
      attempt(
        'deleteChannel',
        () => api.deleteChannel(channelId),
        () => set((state) => withoutChannel(state, serverId, channelId)),
      ),
  };
};
