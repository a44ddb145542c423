import type { TokenVault } from './tokenVault';

/** Where earlier versions kept the token, in clear text. */
const LEGACY_KEY = 'zephro-token';

/**
 * The sign-in token, read once from protected storage and then held in memory so that
 * request paths can read it synchronously. A new token counts from the moment it is set:
 * storing it runs in the background, since a credential store can take seconds to answer
 * (or time out). Writes reach the vault in the order they were made. A token the vault
 * could not take is reported once to `onNotSaved`; the token itself is never logged.
 */
export class TokenKeeper {
  private token: string | null = null;
  private writes = 0;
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
   * Reads the stored token into memory, moving a token left in plain local storage into the
   * vault on the way. A token set meanwhile wins over the one read.
   */
  async load(): Promise<string | null> {
    const writesBefore = this.writes;
    const stored = await this.vault()
      .read()
      .catch((error: unknown) => {
        console.error('[token] could not read the sign-in token:', describe(error));
        return null;
      });
    if (this.writes !== writesBefore) return this.token;

    const legacy = readLegacyToken();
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
    const stored = this.queue
      .then(() => vault.write(value))
      .then(
        () => true,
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
