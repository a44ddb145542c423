/** Where a message stands in its run of one author's messages. */
export interface GroupEdges {
  /** First of the room, or the previous message has another author. */
  start: boolean;
  /** Last of the room, or the next message has another author. */
  end: boolean;
}

/**
 * Only the author groups messages: one author's messages hours apart still form one group.
 * The authors around a message are undefined at the ends of the room.
 */
export function groupEdges(
  author: string,
  previousAuthor: string | undefined,
  nextAuthor: string | undefined,
): GroupEdges {
  return { start: previousAuthor !== author, end: nextAuthor !== author };
}

/**
 * The latest time up to which someone other than the user has read the room; own messages
 * sent up to then (the same millisecond included) are read.
 */
export function latestReadByOthers(
  readers: Readonly<Record<string, number>> | undefined,
  currentUserId: string | undefined,
): number {
  let latest = -Infinity;
  for (const [userId, readAt] of Object.entries(readers ?? {})) {
    if (userId !== currentUserId && readAt > latest) latest = readAt;
  }
  return latest;
}

const twoDigits = (value: number) => String(value).padStart(2, '0');

/**
 * Hours and minutes of local time, two digits each, on the 24-hour clock: "09:05"; empty for
 * no valid time. Written out rather than left to Intl.DateTimeFormat: the first date formatter
 * a page makes has the engine open the data of every locale it knows, which keeps megabytes of
 * it resident for a format that needs no locale data at all.
 */
export function formatMessageTime(timestamp: number): string {
  const time = new Date(timestamp);
  if (Number.isNaN(time.getTime())) return '';
  return `${twoDigits(time.getHours())}:${twoDigits(time.getMinutes())}`;
}

/** Characters of the answered text a reply preview shows. */
export const REPLY_SNIPPET_LENGTH = 60;

/** The start of an answered message's text, never cutting a character in two. */
export function replySnippet(text: string): string {
  return Array.from(text).slice(0, REPLY_SNIPPET_LENGTH).join('');
}
