/** Protected storage for the sign-in token. */
export interface TokenVault {
  /** The stored token, or null when none is stored. */
  read(): Promise<string | null>;
  /** Stores a token; null removes it. */
  write(token: string | null): Promise<void>;
}
