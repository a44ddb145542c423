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

/** The record with the patch applied; the same record when the patch changes nothing. */
export function patched<T extends object>(record: T, patch: Partial<T>): T {
  return changes(record, patch) === record ? record : { ...record, ...patch };
}

/** The list with its matching entries updated; the same list when no entry changed. */
export function updatedWhere<T>(
  list: T[],
  matches: (entry: T) => boolean,
  update: (entry: T) => T,
): T[] {
  let changed = false;
  const next = list.map((entry) => {
    if (!matches(entry)) return entry;
    const updated = update(entry);
    changed ||= updated !== entry;
    return updated;
  });
  return changed ? next : list;
}

/** The map with every value updated; the same map when no value changed. */
export function updatedValues<V>(
  map: Record<string, V>,
  update: (value: V, key: string) => V,
): Record<string, V> {
  let changed = false;
  const next = Object.fromEntries(
    Object.entries(map).map(([key, value]) => {
      const updated = update(value, key);
      changed ||= updated !== value;
      return [key, updated];
    }),
  );
  return changed ? next : map;
}

/** The map's own value under the key, never one inherited from the object prototype. */
export function ownEntry<V>(map: Record<string, V>, key: string): V | undefined {
  return Object.hasOwn(map, key) ? map[key] : undefined;
}

/** The map with one value replaced; the same map when the new value has the same content. */
export function withEntry<V>(map: Record<string, V>, key: string, value: V): Record<string, V> {
  const current = ownEntry(map, key);
  const next = current === undefined ? value : keepIfEqual(current, value);
  return next === current ? map : { ...map, [key]: next };
}

/** A copy of the map without one key. */
export function withoutKey<V>(map: Record<string, V>, key: string): Record<string, V> {
  return Object.fromEntries(Object.entries(map).filter(([entryKey]) => entryKey !== key));
}
