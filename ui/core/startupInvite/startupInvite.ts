import { useStore } from 'zustand';
import { createStore } from 'zustand/vanilla';
import { callHost } from '../host/bridge';

/**
 * The invite code the host was started with (a zephro://invite/ link), waiting for a signed-in
 * user and the join-by-link dialog. Lives for this page load only.
 */
const pendingInvite = createStore<{ code: string | null }>(() => ({ code: null }));

/**
 * Asks the host, once at start, for the invite it was started with; a non-empty code becomes
 * the pending invite. The host hands it out only once, so a later answer never clears it.
 * Failures are swallowed; outside the host nothing is asked.
 */
export async function takeStartupInvite(): Promise<void> {
  const code = await callHost('get_startup_invite');
  if (typeof code === 'string' && code !== '') pendingInvite.setState({ code });
}

/** The pending invite code, or null. */
export function pendingStartupInvite(): string | null {
  return pendingInvite.getState().code;
}

/** Forgets the pending invite: the dialog it opened has closed, however it closed. */
export function clearStartupInvite(): void {
  pendingInvite.setState({ code: null });
}

/** The pending invite code for views; they re-render when it changes. */
export function usePendingStartupInvite(): string | null {
  return useStore(pendingInvite, (state) => state.code);
}
