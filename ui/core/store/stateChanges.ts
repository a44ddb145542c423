/**
 * The partial to apply, or the state itself when every given field already holds its value:
 * an action that changes nothing leaves the state object untouched, so nothing redraws.
 */
export function changes<S extends object>(state: S, partial: Partial<S>): S | Partial<S> {
  const keys = Object.keys(partial) as (keyof S)[];
  return keys.every((key) => Object.is(state[key], partial[key])) ? state : partial;
}

/** An empty list, reusing the current one when it is already empty. */
export function emptied<T>(list: T[]): T[] {
  return list.length === 0 ? list : [];
}

/** The current value when the new one has the same content, else the new one. */
export function keepIfEqual<T>(current: T, next: T): T {
  return JSON.stringify(current) === JSON.stringify(next) ? current : next;
}
