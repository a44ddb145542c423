import { isInsideHost } from '../../core/host/bridge';
import { areUpdatesDismissed } from './dismissal';
import { checkForUpdate, type UpdateInfo } from './updateClient';

export const FIRST_CHECK_DELAY_MS = 4_000;
export const CHECK_INTERVAL_MS = 60_000;

/**
 * Looks for an update 4 s after the start, every 60 s, and whenever the window gets the focus,
 * and opens the dialog when one exists, unless "Позже" silenced the checks for this session.
 * Inside the host only. Returns the function that stops the checks.
 */
export function startAutomaticUpdateChecks(
  openDialog: () => void,
  check: () => Promise<UpdateInfo | undefined> = checkForUpdate,
): () => void {
  if (!isInsideHost()) return () => undefined;
  const run = async () => {
    if (areUpdatesDismissed()) return;
    const update = await check();
    // "Позже" may have been pressed while the check ran.
    if (update && !areUpdatesDismissed()) openDialog();
  };
  const runNow = () => void run();
  const first = setTimeout(runNow, FIRST_CHECK_DELAY_MS);
  const repeat = setInterval(runNow, CHECK_INTERVAL_MS);
  window.addEventListener('focus', runNow);
  return () => {
    clearTimeout(first);
    clearInterval(repeat);
    window.removeEventListener('focus', runNow);
  };
}
