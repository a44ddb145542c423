import type { AppState } from '../../core/store/state';
import { changes, updatedWhere } from '../../core/store/stateChanges';

type RemovalResult = AppState | Partial<AppState>;

/** The map without the given rooms; the same map when it holds none of them. */
function withoutRooms<V>(byRoom: Record<string, V>, roomIds: ReadonlySet<string>) {
  const kept = Object.entries(byRoom).filter(([roomId]) => !roomIds.has(roomId));
  return kept.length === Object.keys(byRoom).length ? byRoom : Object.fromEntries(kept);
}

/** The voice connection and deafen flag once the rooms are gone. */
function voiceWithout(state: AppState, isRemoved: (serverId: string, roomId: string) => boolean) {
  const connection = state.voiceConnection;
  return connection && isRemoved(connection.serverId, connection.roomId)
    ? { voiceConnection: null, deafened: false }
    : {};
}

/**
 * The store without a server the user deleted or left, in one update: its channels' read
 * marks go, and a selection or voice connection inside it is cleared.
 */
export function withoutServer(state: AppState, serverId: string): RemovalResult {
  const server = state.servers.find(({ id }) => id === serverId);
  if (!server) return state;
  const roomIds = new Set(server.channels.map(({ id }) => id));
  const selected = state.activeServerId === serverId || roomIds.has(state.activeRoom ?? '');
  return changes(state, {
    servers: state.servers.filter(({ id }) => id !== serverId),
    lastRead: withoutRooms(state.lastRead, roomIds),
    roomReads: withoutRooms(state.roomReads, roomIds),
    ...(selected ? { activeServerId: null, activeRoom: null } : {}),
    ...voiceWithout(state, (voiceServerId) => voiceServerId === serverId),
  });
}

/**
 * The store without a deleted channel, in one update: it leaves its server's list, loses its
 * pins and read marks, and stops being the open room or the voice room.
 */
export function withoutChannel(
  state: AppState,
  serverId: string,
  channelId: string,
): RemovalResult {
  const roomIds = new Set([channelId]);
  const servers = updatedWhere(
    state.servers,
    (server) => server.id === serverId,
    (server) => {
      const channels = server.channels.filter(({ id }) => id !== channelId);
      return channels.length === server.channels.length ? server : { ...server, channels };
    },
  );
  return changes(state, {
    servers,
    pinnedMessages: withoutRooms(state.pinnedMessages, roomIds),
    lastRead: withoutRooms(state.lastRead, roomIds),
    roomReads: withoutRooms(state.roomReads, roomIds),
    activeRoom: state.activeRoom === channelId ? null : state.activeRoom,
    ...voiceWithout(state, (_serverId, roomId) => roomId === channelId),
  });
}
