import { readStoredTokenHint, writeStoredTokenHint, type StoredTokenHint } from './storedTokenHint';
import type { TokenVault } from './tokenVault';

/** Where earlier versions kept the token, in clear text. */
const LEGACY_KEY = 'zephro-token';

/**
 * The sign-in token, read once from protected storage and then held in memory so that
 * request paths can read it synchronously. A new token counts from the moment it is set:
 * storing it runs in the background, since a credential store can take seconds to answer
 * (or time out). Writes reach the vault in the order they were made. A token the vault
 * could not take is reported once to `onNotSaved`; the token itself is never logged. Beside
 * the vault it keeps the note of whether a token is stored (see {@link StoredTokenHint}).
 */
export class TokenKeeper {
  private token: string | null = null;
  private writes = 0;
  private queued = 0;
  private queue: Promise<unknown> = Promise.resolve();

  constructor(
    private readonly vault: () => TokenVault,
    private readonly onNotSaved: () => void = () => undefined,
  ) {}

  get(): string | null {
    return this.token;
  }

  /**
   * Holds a non-empty token in memory at once, null or "" removing it, and queues the write.
   * Resolves true once the vault has it, false when it refused (never rejects).
   */
  set(token: string | null | undefined): Promise<boolean> {
    const value = token ? token : null;
    this.token = value;
    this.writes += 1;
    return this.store(value).then((stored) => {
      // A removal that failed loses nothing; a token that was not saved means signing in again.
      if (!stored && value !== null) this.onNotSaved();
      return stored;
    });
  }

  /**
   * Whether a token is stored, known without reading the vault: "no" only when the profile
   * noted that the vault is empty and no clear-text token of an earlier version is left.
   */
  storedHint(): StoredTokenHint {
    if (readLegacyToken() !== null) return 'yes';
    return readStoredTokenHint();
  }

  /**
   * Reads the stored token into memory, moving a token left in plain local storage into the
   * vault on the way. A token set meanwhile wins over the one read. When the profile noted
   * that nothing is stored, the vault is not read at all.
   */
  async load(): Promise<string | null> {
    if (this.storedHint() === 'no') return this.token;
    const writesBefore = this.writes;
    let readable = true;
    const stored = await this.vault()
      .read()
      .catch((error: unknown) => {
        console.error('[token] could not read the sign-in token:', describe(error));
        readable = false;
        return null;
      });
    if (this.writes !== writesBefore) return this.token;

    const legacy = readLegacyToken();
    // Profiles of earlier versions learn what their vault holds on their first start. A note
    // another page made meanwhile (it writes "yes" before its token) is left alone.
    if (readable && legacy === null && readStoredTokenHint() === 'unknown')
      writeStoredTokenHint(stored === null ? 'no' : 'yes');
    if (legacy === null || stored !== null) {
      if (legacy !== null) removeLegacyToken();
      this.token = stored;
      return stored;
    }
    // The clear-text copy goes only once the vault holds the token: nothing is lost.
    this.token = legacy;
    if (await this.store(legacy)) removeLegacyToken();
    return this.token;
  }

  private store(value: string | null): Promise<boolean> {
    const vault = this.vault();
    // "yes" is noted before the write, "no" only once the removal is done and nothing else
    // is queued: whatever happens between, a stored token is never hidden behind a "no".
    if (value !== null) writeStoredTokenHint('yes');
    const position = (this.queued += 1);
    const stored = this.queue
      .then(() => vault.write(value))
      .then(
        () => {
          if (value === null && position === this.queued) writeStoredTokenHint('no');
          return true;
        },
        (error: unknown) => {
          console.error('[token] could not store the sign-in token:', describe(error));
          return false;
        },
      );
    this.queue = stored;
    return stored;
  }
}

function readLegacyToken(): string | null {
  try {
    return window.localStorage.getItem(LEGACY_KEY) || null;
  } catch {
    return null;
  }
}

function removeLegacyToken(): void {
  try {
    window.localStorage.removeItem(LEGACY_KEY);
  } catch {
    // Local storage is unreachable: there is nothing to remove from it either.
  }
}

function describe(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}
