/**
 * The name a new channel gets from what was typed: trimmed, lower-cased, each run of white
 * space one "-". Null when nothing but white space was typed.
 */
export function newChannelName(typed: string): string | null {
  const trimmed = typed.trim();
  return trimmed === '' ? null : trimmed.toLowerCase().replace(/\s+/g, '-');
}

/**
 * The name a rename sends: the trimmed text, otherwise as typed. Null when there is nothing
 * to send: an empty text, or the name the channel already has.
 */
export function renamedChannelName(typed: string, current: string): string | null {
  const trimmed = typed.trim();
  return trimmed === '' || trimmed === current ? null : trimmed;
}
