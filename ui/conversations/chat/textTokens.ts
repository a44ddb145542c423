/** A piece of a message's text, as the formatter finds it. */
export type TextToken =
  | { kind: 'plain'; text: string }
  | { kind: 'link'; url: string }
  /** "@" and a name of 1 to 24 letters, digits, "_" or "-". */
  | { kind: 'mention'; name: string }
  /** "#" and a name of any length of the same characters. */
  | { kind: 'channel'; name: string };

// One scan with three alternatives, tried in this order at each position: a web link, a
// mention, a channel reference.
const TOKEN_PATTERN = /(https?:\/\/\S+)|@([\p{L}\p{N}_-]{1,24})|#([\p{L}\p{N}_-]+)/gu;

/** Splits a message's text into plain runs, links, mentions and channel references. */
export function tokenizeMessageText(text: string): TextToken[] {
  const tokens: TextToken[] = [];
  let plainFrom = 0;
  for (const match of text.matchAll(TOKEN_PATTERN)) {
    const at = match.index;
    if (at > plainFrom) tokens.push({ kind: 'plain', text: text.slice(plainFrom, at) });
    const [whole, url, mention, channel] = match;
    if (url !== undefined) tokens.push({ kind: 'link', url });
    else if (mention !== undefined) tokens.push({ kind: 'mention', name: mention });
    else tokens.push({ kind: 'channel', name: channel ?? '' });
    plainFrom = at + whole.length;
  }
  if (plainFrom < text.length) tokens.push({ kind: 'plain', text: text.slice(plainFrom) });
  return tokens;
}
