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
