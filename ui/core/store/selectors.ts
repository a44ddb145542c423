import type { ChannelRecord, MessageRecord, ServerRecord } from './records';
import type { AppState } from './state';

const NO_CHANNELS: ChannelRecord[] = [];

export function selectActiveServer(state: AppState): ServerRecord | null {
  return state.servers.find((server) => server.id === state.activeServerId) ?? null;
}

/** The active server's channels; the same empty list while no server is active. */
export function selectActiveChannels(state: AppState): ChannelRecord[] {
  return selectActiveServer(state)?.channels ?? NO_CHANNELS;
}

/** Someone else's message newer than the reader's read mark of its room. */
export function isUnread(message: MessageRecord, lastRead: AppState['lastRead']): boolean {
  return !message.isSelf && message.timestamp > (lastRead[message.channelId] ?? 0);
}

const NO_UNREAD: ReadonlyMap<string, number> = new Map();
let unreadMemo: {
  messages: AppState['messages'];
  lastRead: AppState['lastRead'];
  counts: ReadonlyMap<string, number>;
} = { messages: [], lastRead: {}, counts: NO_UNREAD };

/**
 * How many unread messages each room holds, counted in one pass over the messages. The
 * counts are kept until the messages or the read marks change, so every badge of the
 * interface shares one count per store change.
 */
export function selectUnreadByRoom({
  messages,
  lastRead,
}: Pick<AppState, 'messages' | 'lastRead'>): ReadonlyMap<string, number> {
  if (unreadMemo.messages === messages && unreadMemo.lastRead === lastRead) {
    return unreadMemo.counts;
  }
  const counts = new Map<string, number>();
  for (const message of messages) {
    if (isUnread(message, lastRead)) {
      counts.set(message.channelId, (counts.get(message.channelId) ?? 0) + 1);
    }
  }
  unreadMemo = { messages, lastRead, counts };
  return counts;
}

/** Unread messages of a room, as its list entry shows them; none for the open room. */
export function selectRoomUnreadCount(
  state: Pick<AppState, 'messages' | 'lastRead' | 'activeRoom'>,
  roomId: string,
): number {
  return state.activeRoom === roomId ? 0 : (selectUnreadByRoom(state).get(roomId) ?? 0);
}
