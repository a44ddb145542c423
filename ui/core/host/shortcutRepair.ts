import { callHost, isInsideHost } from './bridge';

/** How long after start the host is asked to repair the desktop shortcut's icon. */
export const SHORTCUT_REPAIR_DELAY_MS = 3000;

/**
 * Asks the host, once, a few seconds after start, to point the desktop shortcut at the
 * application's icon; the answer and failures are ignored. Returns the function that cancels
 * the request if it has not been made yet (the root went away first).
 */
export function scheduleShortcutRepair(): () => void {
  if (!isInsideHost()) return () => undefined;
  const timer = setTimeout(
    () => void callHost('fix_desktop_shortcut_icon'),
    SHORTCUT_REPAIR_DELAY_MS,
  );
  return () => clearTimeout(timer);
}
