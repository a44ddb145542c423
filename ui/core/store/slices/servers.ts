import { mapWireList } from '../../service/api/wireFields';
import type { ServerRecord } from '../records';
import { isDirectRoom } from '../roomIds';
import type { SliceCreator } from '../slice';
import type { AppState } from '../state';
import { changes, keepIfEqual } from '../stateChanges';
import { mapServer } from '../../service/api/wireMapping';

export interface ServersActions {
  /**
   * Replaces the server list with the service's and drops the messages and read marks of
   * channels no longer listed. A call made while one runs returns at once and makes no
   * request itself; the running refresh then fetches the list once more.
   */
  refreshServers(): Promise<void>;
}

declare module '../slice' {
  // eslint-disable-next-line @typescript-eslint/no-empty-object-type -- adds this slice to the store
  interface AppStore extends ServersActions {}
}

/** Created for a signed-in user who belongs to no server. */
export const FIRST_SERVER_NAME = 'Мой сервер';

export const createServersSlice: SliceCreator<ServersActions> = (set, get, { api }) => {
  let running = false;
  // A change announced while a reply is on its way may be missing from that reply.
  let staleReply = false;

  async function createFirstServer(): Promise<boolean> {
    try {
      const { server } = await api.createServer(FIRST_SERVER_NAME);
      const record = mapServer(server);
      if (!record) return false;
      set({ servers: [record], activeServerId: record.id });
      return true;
    } catch (error) {
      console.error('refreshServers: creating the first server failed:', error);
      return false;
    }
  }

  async function refreshOnce(): Promise<void> {
    try {
      const servers = mapWireList((await api.getServers()).servers, mapServer);
      if (servers.length === 0 && get().currentUser && (await createFirstServer())) return;
      set((state) => withServerList(state, servers));
    } catch (error) {
      console.error('refreshServers failed:', error);
    }
  }

  return {
    async refreshServers() {
      if (running) {
        staleReply = true;
        return;
      }
      running = true;
      try {
        do {
          staleReply = false;
          await refreshOnce();
        } while (staleReply);
      } finally {
        running = false;
      }
    },
  };
};

/**
 * The store with a new server list: rooms of unlisted channels lose their messages and read
 * marks (direct-message rooms keep theirs), and the active server falls back to the first.
 */
function withServerList(state: AppState, fresh: ServerRecord[]): AppState | Partial<AppState> {
  const servers = keepIfEqual(state.servers, fresh);
  const channelIds = new Set(servers.flatMap((server) => server.channels.map(({ id }) => id)));
  const isKept = (roomId: string | undefined) =>
    !!roomId && (isDirectRoom(roomId) || channelIds.has(roomId));

  const activeServerId = servers.some((server) => server.id === state.activeServerId)
    ? state.activeServerId
    : (servers[0]?.id ?? null);

  return changes(state, {
    servers,
    messagesByRoom: onlyRooms(state.messagesByRoom, isKept),
    lastRead: onlyRooms(state.lastRead, isKept),
    roomReads: onlyRooms(state.roomReads, isKept),
    activeServerId,
  });
}

/** The map without the rooms that are not kept; the same map when none goes. */
function onlyRooms<V>(
  byRoom: Record<string, V>,
  isKept: (roomId: string) => boolean,
): Record<string, V> {
  const rooms = Object.keys(byRoom);
  const kept = rooms.filter(isKept);
  if (kept.length === rooms.length) return byRoom;
  return Object.fromEntries(kept.map((roomId) => [roomId, byRoom[roomId] as V]));
}
