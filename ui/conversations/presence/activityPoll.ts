import type { StoreApi } from 'zustand';
import { callHost, isInsideHost } from '../../core/host/bridge';
import type { AppStore } from '../../core/store/slice';
import { gameTitle } from './gameTable';

/** How often the foreground window is asked for while signed in. */
export const ACTIVITY_POLL_MS = 30_000;

/**
 * Asks the host which game has the foreground and makes it the user's activity; a status of
 * offline leaves the activity alone.
 */
export async function pollActivity(store: StoreApi<AppStore>): Promise<void> {
  const title = gameTitle(await callHost('detect_foreground_game'));
  const { currentUser, myStatus, myActivity, setMyActivity } = store.getState();
  if (!currentUser || myStatus === 'offline' || title === myActivity) return;
  setMyActivity(title);
}

/**
 * Inside the desktop host, polls the foreground game from sign-in to sign-out: at once and
 * every 30 s. Outside the host nothing runs. Returns the function that stops it for good.
 */
export function startActivityPoll(store: StoreApi<AppStore>): () => void {
  if (!isInsideHost()) return () => undefined;
  let timer: ReturnType<typeof setInterval> | undefined;
  const follow = (signedIn: boolean) => {
    if (signedIn && timer === undefined) {
      void pollActivity(store);
      timer = setInterval(() => void pollActivity(store), ACTIVITY_POLL_MS);
    } else if (!signedIn && timer !== undefined) {
      clearInterval(timer);
      timer = undefined;
    }
  };
  follow(store.getState().currentUser !== null);
  const unsubscribe = store.subscribe((state) => follow(state.currentUser !== null));
  return () => {
    unsubscribe();
    follow(false);
  };
}
