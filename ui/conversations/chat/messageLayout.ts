import { onFirstUse } from '../../core/onFirstUse';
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

const timeFormat = onFirstUse(
  () => new Intl.DateTimeFormat('ru-RU', { hour: '2-digit', minute: '2-digit', hour12: false }),
);

/** Hours and minutes, two digits each, on the 24-hour clock: "09:05"; empty for no valid time. */
export function formatMessageTime(timestamp: number): string {
  try {
    return timeFormat().format(timestamp);
  } catch {
    return '';
  }
}

/** Characters of the answered text a reply preview shows. */
export const REPLY_SNIPPET_LENGTH = 60;

/** The start of an answered message's text, never cutting a character in two. */
export function replySnippet(text: string): string {
  return Array.from(text).slice(0, REPLY_SNIPPET_LENGTH).join('');
}
