import type { PersistStorage, StorageValue } from 'zustand/middleware';
import { isJsonObject } from '../../json';

/** The part of the Web Storage interface the store needs. */
export type TextStorage = Pick<Storage, 'getItem' | 'setItem' | 'removeItem'>;

/** The browser's local storage, or undefined where it cannot be reached at all. */
export function browserLocalStorage(): TextStorage | undefined {
  try {
    return window.localStorage;
  } catch {
    return undefined;
  }
}

/** A document written within this long of the previous one waits for the end of that time. */
export const SAVE_INTERVAL_MS = 500;

export interface PersistOptions {
  /**
   * Writes at most once per this many milliseconds: the first change of a quiet spell is
   * written at once, later ones together at the end of the interval. 0 writes every change.
   */
  saveIntervalMs?: number;
}

/** What the store saves through, and how to write a pending document at once. */
export type ThrottledPersistStorage<Saved> = PersistStorage<Saved> & { flush(): void };

/**
 * Saves the store's subset as one JSON document. A subset whose fields are all the very
 * values written last time is not written again, and a burst of changes (a flood of live
 * messages) is written as one document rather than once per change. Storage that cannot be
 * read or written is reported in the log and otherwise ignored: the store then works
 * without it.
 */
export function createPersistStorage<Saved extends object>(
  backend: TextStorage | undefined,
  savedFields: readonly (keyof Saved)[],
  { saveIntervalMs = 0 }: PersistOptions = {},
): ThrottledPersistStorage<Saved> {
  let lastWritten: StorageValue<Saved> | undefined;
  let pending: { name: string; value: StorageValue<Saved> } | undefined;
  let interval: ReturnType<typeof setTimeout> | undefined;

  const isLastWritten = (value: StorageValue<Saved>) => {
    const latest = pending?.value ?? lastWritten;
    return (
      latest !== undefined &&
      latest.version === value.version &&
      savedFields.every((field) => latest.state[field] === value.state[field])
    );
  };

  const write = (name: string, value: StorageValue<Saved>) => {
    try {
      backend?.setItem(name, JSON.stringify(value));
      lastWritten = value;
    } catch (error) {
      console.error('store: state cannot be saved:', error);
    }
  };

  const flush = () => {
    const waiting = pending;
    pending = undefined;
    if (waiting) write(waiting.name, waiting.value);
  };

  const startInterval = () => {
    interval = setTimeout(() => {
      interval = undefined;
      if (!pending) return;
      flush();
      startInterval();
    }, saveIntervalMs);
  };

  return {
    getItem(name) {
      let text: string | null;
      try {
        text = backend?.getItem(name) ?? null;
      } catch (error) {
        console.error('store: saved state cannot be read:', error);
        return null;
      }
      if (text === null) return null;
      let saved: unknown;
      try {
        saved = JSON.parse(text);
      } catch {
        console.error('store: saved state is not valid JSON; starting from defaults');
        return null;
      }
      if (!isJsonObject(saved) || !isJsonObject(saved.state)) return null;
      lastWritten = saved as unknown as StorageValue<Saved>;
      return lastWritten;
    },

    setItem(name, value) {
      if (!backend || isLastWritten(value)) return;
      if (interval !== undefined) {
        pending = { name, value };
        return;
      }
      write(name, value);
      if (saveIntervalMs > 0) startInterval();
    },

    removeItem(name) {
      lastWritten = undefined;
      pending = undefined;
      try {
        backend?.removeItem(name);
      } catch (error) {
        console.error('store: saved state cannot be removed:', error);
      }
    },

    flush,
  };
}
