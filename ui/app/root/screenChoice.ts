import { isDirectRoom } from '../../core/store/roomIds';
import type { AppState } from '../../core/store/state';

export type Screen = 'loading' | 'signIn' | 'main';

/** Which screen fills the window. */
export function chooseScreen(restoring: boolean, signedIn: boolean): Screen {
  if (restoring) return 'loading';
  return signedIn ? 'main' : 'signIn';
}

/** What the main area shows. Views bound to a room carry its id. */
export type MainView =
  | { kind: 'directMessages'; roomId: string }
  | { kind: 'friends' }
  | { kind: 'textChannel'; roomId: string }
  | { kind: 'voiceChannel'; roomId: string }
  | { kind: 'pickChannel' }
  | { kind: 'nothing' };

/**
 * The main area's view for the selection: a direct-message room or the friends list while no
 * server is active, a channel of the active server, or the hint to pick one. A room that is
 * neither leaves the area empty.
 */
export function chooseMainView({
  activeServerId,
  activeRoom,
  servers,
}: Pick<AppState, 'activeServerId' | 'activeRoom' | 'servers'>): MainView {
  if (!activeServerId) {
    if (!activeRoom) return { kind: 'friends' };
    if (isDirectRoom(activeRoom)) return { kind: 'directMessages', roomId: activeRoom };
    return { kind: 'nothing' };
  }
  if (!activeRoom) return { kind: 'pickChannel' };
  const channel = servers
    .find((server) => server.id === activeServerId)
    ?.channels.find((candidate) => candidate.id === activeRoom);
  if (channel?.type === 'text') return { kind: 'textChannel', roomId: activeRoom };
  if (channel?.type === 'voice') return { kind: 'voiceChannel', roomId: activeRoom };
  return { kind: 'nothing' };
}

/** Views with different keys are different views: a new room always gets a new one. */
export function mainViewKey(view: MainView): string {
  return 'roomId' in view ? `${view.kind}:${view.roomId}` : view.kind;
}
