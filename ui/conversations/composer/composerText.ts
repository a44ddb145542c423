/** The longest message the composer takes, in UTF-16 code units as the input counts them. */
export const MAX_MESSAGE_LENGTH = 500;

/** Typing is signalled at most this often while the user keeps typing. */
export const TYPING_SIGNAL_INTERVAL_MS = 2500;

export type MentionPrefix = '@' | '#';

/** What is being completed: a member after "@", a channel after "#". */
export interface MentionQuery {
  prefix: MentionPrefix;
  /** The text after the prefix; never empty. */
  text: string;
}

const WHITE_SPACE_RUN = /\s+/;

/** The text's last word: what follows its last run of white space (empty after a trailing one). */
export function lastWord(text: string): string {
  return text.split(WHITE_SPACE_RUN).at(-1) ?? '';
}

/** The mention being typed: a last word of "@" or "#" and at least one more character. */
export function mentionQueryOf(text: string): MentionQuery | null {
  const word = lastWord(text);
  const prefix = word[0];
  if (word.length < 2 || (prefix !== '@' && prefix !== '#')) return null;
  return { prefix, text: word.slice(1) };
}

/**
 * The text with its last word replaced by the completed mention and one space after it. The
 * words are joined again with single spaces, so runs of white space collapse.
 */
export function completeMention(text: string, prefix: MentionPrefix, name: string): string {
  const earlier = text.split(WHITE_SPACE_RUN).slice(0, -1).filter(Boolean);
  return [...earlier, `${prefix}${name}`].join(' ') + ' ';
}

/** Whether a change of the input calls for a typing signal now. */
export function typingSignalDue(text: string, lastSignalAt: number, now: number): boolean {
  return text.trim() !== '' && now - lastSignalAt > TYPING_SIGNAL_INTERVAL_MS;
}
