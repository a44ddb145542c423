import { EMOJI_CATALOGUE, type EmojiCategory } from './catalogue';

/**
 * Searches the catalogue for the text typed into the picker's search field.
 *
 * The text is trimmed and lower-cased; an empty query means "no search" and gives null. Otherwise
 * every category keeps, in catalogue order, the entries whose emoji text or search words contain
 * the query as a plain substring (so "мех" finds "смех", and a pasted emoji finds itself and any
 * sequence built on it); categories left empty are dropped. Search words are held in lower case.
 */
export function searchEmoji(text: string): EmojiCategory[] | null {
  const query = text.trim().toLowerCase();
  if (query === '') return null;
  return EMOJI_CATALOGUE.map((category) => ({
    ...category,
    emojis: category.emojis.filter((entry) => entry.e.includes(query) || entry.n.includes(query)),
  })).filter((category) => category.emojis.length > 0);
}
