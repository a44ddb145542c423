import { useRef } from 'react';

/** What a value was last derived into. */
export interface Derived<Value, Result> {
  value: Value;
  result: Result;
}

/**
 * A result derived from a value, recomputed only when the value changes, and then from the
 * previous value and result: for results that are cheaper to update than to build anew
 * (a long list cut in blocks, members sorted into groups).
 *
 * The last derivation is kept in a ref rather than in state, so that a new value costs one
 * render instead of two. A render React throws away leaves a derivation behind that is still
 * right for its value, so the next one may start from it.
 */
export function useIncremental<Value, Result>(
  value: Value,
  derive: (value: Value, previous: Derived<Value, Result> | null) => Result,
): Result {
  const held = useRef<Derived<Value, Result> | null>(null);
  /* eslint-disable react-hooks/refs -- a cache of a pure derivation, see above */
  const last = held.current;
  if (last && Object.is(last.value, value)) return last.result;
  const next = { value, result: derive(value, last) };
  held.current = next;
  /* eslint-enable react-hooks/refs */
  return next.result;
}
