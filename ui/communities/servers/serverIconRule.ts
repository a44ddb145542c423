import { onFirstUse } from '../../core/onFirstUse';

/** How a server's icon is drawn: its picture, or a text tile of the same shape. */
export type ServerIconFace = { kind: 'image'; src: string } | { kind: 'text'; text: string };

export interface ServerIconMetrics {
  /** Corner radius in pixels: 24 % of the size. */
  radius: number;
  /** Font size of a text tile in pixels: 30 % of the size, at least 10. */
  fontSize: number;
}

const PICTURE_ADDRESS = /^(https?:\/\/|data:image\/)/i;
// Anything with a scheme or a path in it is an address, never a short text to draw.
const ADDRESS_LIKE = /^[a-z][a-z\d+.-]*:|\//i;
const MAX_ICON_TEXT = 3;

const graphemeSegmenter = onFirstUse(
  () => new Intl.Segmenter(undefined, { granularity: 'grapheme' }),
);
// Latin, Cyrillic and Greek letters, digits, punctuation and spaces, with no combining mark,
// are one character per code point. Only other text needs the segmenter, whose creation
// (loading its break rules) costs the first draw of the server rail tens of milliseconds.
const PLAIN_TEXT = /^[\p{Script=Latin}\p{Script=Cyrillic}\p{Script=Greek}\p{N}\p{P}\p{Zs}]*$/u;
const COMBINING_MARK = /\p{M}/u;

/** The characters of a text as a reader counts them: an emoji with its modifiers is one. */
function characters(text: string): string[] {
  if (PLAIN_TEXT.test(text) && !COMBINING_MARK.test(text)) return Array.from(text);
  return Array.from(graphemeSegmenter().segment(text), ({ segment }) => segment);
}

/** The first two characters of the server's name in capitals. */
export function serverInitials(name: string): string {
  return characters(name.trim()).slice(0, 2).join('').toUpperCase();
}

/**
 * The icon rule: a web or inline picture address is drawn as the picture; a short text (one to
 * three characters, such as an emoji) as itself; anything else, or nothing, as the initials.
 */
export function serverIconFace(icon: string | undefined, name: string): ServerIconFace {
  const value = icon ?? '';
  if (PICTURE_ADDRESS.test(value)) return { kind: 'image', src: value };
  const trimmed = value.trim();
  const length = characters(trimmed).length;
  if (length >= 1 && length <= MAX_ICON_TEXT && !ADDRESS_LIKE.test(trimmed)) {
    return { kind: 'text', text: trimmed };
  }
  return { kind: 'text', text: serverInitials(name) };
}

export function serverIconMetrics(size: number): ServerIconMetrics {
  return { radius: Math.round(size * 0.24), fontSize: Math.max(10, Math.round(size * 0.3)) };
}
