/**
 * A value made the first time it is asked for. Meant for costly objects kept at module level
 * (an Intl formatter loads its locale data when it is created): loading the module stays
 * cheap, and a start that never draws what needs the object never pays for it.
 */
export function onFirstUse<T>(create: () => T): () => T {
  let made: { value: T } | undefined;
  return () => (made ??= { value: create() }).value;
}
