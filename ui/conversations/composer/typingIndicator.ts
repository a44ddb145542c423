import { TYPING_MARK_LIFETIME_MS } from '../../core/gateway/gatewayConnection';
import type { TypingMark } from '../../core/store/records';

/** How often the panel's clock moves on to expire typing marks nobody removed. */
export const TYPING_CLOCK_TICK_MS = 2000;

export interface Typist {
  userId: string;
  name: string;
}

/**
 * Who is typing in the room by the panel's clock: every other user whose mark is younger
 * than a mark's lifetime, so a mark whose removal never came does not linger.
 */
export function activeTypists(
  marks: Readonly<Record<string, TypingMark>> | undefined,
  myId: string | undefined,
  clock: number,
): Typist[] {
  return Object.entries(marks ?? {})
    .filter(([userId, mark]) => userId !== myId && clock - mark.at < TYPING_MARK_LIFETIME_MS)
    .map(([userId, mark]) => ({ userId, name: mark.name }));
}

/** What follows the names: one typist "печатает", several "печатают". */
export function typingVerb(typists: number): string {
  return typists === 1 ? 'печатает...' : 'печатают...';
}
