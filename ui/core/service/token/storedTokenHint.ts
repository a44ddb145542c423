/**
 * Whether the vault holds a token, as far as this profile knows without reading it: "yes",
 * "no", or "unknown" for a profile from a version that kept no such note. It lets a start
 * with nothing stored skip the vault (an IndexedDB open, or the credential store's round
 * trip) and lets a start with a stored sign-in fetch the signed-in code at once. It says
 * nothing secret: the token itself lives only in the vault.
 */
export type StoredTokenHint = 'yes' | 'no' | 'unknown';

const HINT_KEY = 'zephro-token-stored';

export function readStoredTokenHint(): StoredTokenHint {
  try {
    const hint = window.localStorage.getItem(HINT_KEY);
    return hint === 'yes' || hint === 'no' ? hint : 'unknown';
  } catch {
    return 'unknown';
  }
}

export function writeStoredTokenHint(hint: 'yes' | 'no'): void {
  try {
    window.localStorage.setItem(HINT_KEY, hint);
  } catch {
    // Without local storage every start reads the vault, as it did before the note existed.
  }
}
