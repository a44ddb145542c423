import { userRankOn } from '../../core/members/ranks';
import { isDirectRoom } from '../../core/store/roomIds';
import { selectActiveServer } from '../../core/store/selectors';
import type { AppState } from '../../core/store/state';

/**
 * Pinning and unpinning is the active server's owner's, in that server's rooms only:
 * moderators and members see no pin controls, and direct-message rooms have no pins.
 */
export function mayPin(state: AppState, roomId: string | null | undefined): boolean {
  if (!roomId || isDirectRoom(roomId)) return false;
  const server = selectActiveServer(state);
  return server !== null && userRankOn(server, state.currentUser?.id) === 'owner';
}
