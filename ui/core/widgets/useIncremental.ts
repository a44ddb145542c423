import { useState } from 'react';

/** What a value was last derived into. */
export interface Derived<Value, Result> {
  value: Value;
  result: Result;
}

/**
 * A result derived from a value, recomputed only when the value changes, and then from the
 * previous value and result: for results that are cheaper to update than to build anew
 * (a long list cut in blocks, members sorted into groups).
 */
export function useIncremental<Value, Result>(
  value: Value,
  derive: (value: Value, previous: Derived<Value, Result> | null) => Result,
): Result {
  const [held, setHeld] = useState<Derived<Value, Result>>(() => ({
    value,
    result: derive(value, null),
  }));
  if (Object.is(held.value, value)) return held.result;
  // Derived again during this very render, from what the last one held.
  const next = { value, result: derive(value, held) };
  setHeld(next);
  return next.result;
}
