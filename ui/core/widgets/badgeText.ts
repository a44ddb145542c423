/** The text of a count badge: the count, or the cap followed by "+" above it. */
export function badgeText(count: number, cap: number): string {
  return count > cap ? `${cap}+` : String(count);
}
