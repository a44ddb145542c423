import { messagesOfRoom } from '../roomMessages';
import type { SliceCreator } from '../slice';

export interface ReadActions {
  /** Marks the room read up to now (or its newest message, when that lies ahead). */
  markRead(roomId: string): void;
  /** Records how far another reader has read a room. */
  updateRoomRead(roomId: string, userId: string, timestamp: number): void;
}

declare module '../slice' {
  // eslint-disable-next-line @typescript-eslint/no-empty-object-type -- adds this slice to the store
  interface AppStore extends ReadActions {}
}

/** Readers kept per room; the one who read least goes first. */
export const MAX_READERS_PER_ROOM = 100;

export const createReadsSlice: SliceCreator<ReadActions> = (set, get) => ({
  markRead(roomId) {
    const { messagesByRoom, sendWsMessage } = get();
    const newest = messagesOfRoom(messagesByRoom, roomId).at(-1)?.timestamp ?? 0;
    const readAt = Math.max(Date.now(), newest);
    sendWsMessage?.({ type: 'MessageRead', channel_id: roomId, timestamp: readAt });
    set((state) =>
      state.lastRead[roomId] === readAt
        ? state
        : { lastRead: { ...state.lastRead, [roomId]: readAt } },
    );
  },

  updateRoomRead(roomId, userId, timestamp) {
    if (!Number.isFinite(timestamp)) return;
    set((state) => {
      const readers = state.roomReads[roomId] ?? {};
      const readAt = Math.max(readers[userId] ?? 0, timestamp);
      if (readers[userId] === readAt) return state;
      const updated = withoutLeastReaderBeyondCap({ ...readers, [userId]: readAt });
      return { roomReads: { ...state.roomReads, [roomId]: updated } };
    });
  },
});

/**
 * Past the cap, the readers without the one with the oldest read time (among equal times,
 * the smaller user id), which may be the reader just added.
 */
function withoutLeastReaderBeyondCap(readers: Record<string, number>): Record<string, number> {
  const entries = Object.entries(readers);
  if (entries.length <= MAX_READERS_PER_ROOM) return readers;
  const least = entries.reduce((oldest, entry) =>
    entry[1] < oldest[1] || (entry[1] === oldest[1] && entry[0] < oldest[0]) ? entry : oldest,
  );
  return Object.fromEntries(entries.filter((entry) => entry !== least));
}
