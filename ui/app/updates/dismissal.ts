const DISMISSED_KEY = 'zephro-update-dismissed';

/** "Позже" silences the automatic checks until the process ends (the session storage does). */
export function dismissUpdatesForSession(): void {
  try {
    sessionStorage.setItem(DISMISSED_KEY, '1');
  } catch {
    // Storage refused: the automatic checks keep asking, which is harmless.
  }
}

export function areUpdatesDismissed(): boolean {
  try {
    return sessionStorage.getItem(DISMISSED_KEY) !== null;
  } catch {
    return false;
  }
}
