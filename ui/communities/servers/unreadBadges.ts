import type { ServerRecord } from '../../core/store/records';
import { selectUnreadByRoom } from '../../core/store/selectors';
import type { AppState } from '../../core/store/state';

/** Server tiles show counts up to 9, channel rows up to 99; above that the cap and "+". */
export const SERVER_BADGE_CAP = 9;
export const CHANNEL_BADGE_CAP = 99;

export { badgeText } from '../../core/widgets/badgeText';

/** Unread messages in all of a server's channels, the open one included. */
export function selectServerUnreadCount(
  state: Pick<AppState, 'messagesByRoom' | 'lastRead'>,
  server: ServerRecord,
): number {
  const byRoom = selectUnreadByRoom(state);
  return server.channels.reduce((sum, channel) => sum + (byRoom.get(channel.id) ?? 0), 0);
}

/** How many users are in the server's voice channels. */
export function selectServerVoiceCount(
  state: Pick<AppState, 'globalVoiceStates'>,
  server: ServerRecord,
): number {
  const voiceRooms = new Set(
    server.channels.filter((channel) => channel.type === 'voice').map(({ id }) => id),
  );
  return Object.values(state.globalVoiceStates).filter(({ roomId }) => voiceRooms.has(roomId))
    .length;
}

/**
 * A server tile's tooltip: the name, then the unread count when there is one, then a note
 * when someone is in its voice channels.
 */
export function serverTileTooltip(name: string, unread: number, voiceCount: number): string {
  let text = name;
  if (unread > 0) text += ` — ${unread} непрочитанных`;
  if (voiceCount > 0) text += ' — есть голосовые';
  return text;
}
