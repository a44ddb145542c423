import { mayWrite, rankAtLeast, userRankOn } from '../../core/members/ranks';
import { selectActiveServer } from '../../core/store/selectors';
import type { AppState } from '../../core/store/state';

/** What the user may do in the room a chat panel shows. */
export interface WriteAccess {
  mayWrite: boolean;
  /** Delete others' messages: owners and moderators, in server rooms only. */
  mayModerate: boolean;
}

/**
 * In a server room the channel's write requirement is checked against the user's rank there;
 * outside one (direct messages) the user may always write and moderates nothing.
 */
export function writeAccessIn(state: AppState, roomId: string): WriteAccess {
  if (!state.activeServerId || !roomId) return { mayWrite: true, mayModerate: false };
  const server = selectActiveServer(state);
  const rank = server ? userRankOn(server, state.currentUser?.id) : 'member';
  const channel = server?.channels.find(({ id }) => id === roomId);
  return {
    mayWrite: channel ? mayWrite(rank, channel) : true,
    mayModerate: rankAtLeast(rank, 'moderator'),
  };
}
