import type { PersistStorage, StorageValue } from 'zustand/middleware';
import { isJsonObject } from '../../json';
import { PERSISTED_FIELDS, type PersistedState } from './persistedState';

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

/**
 * Saves the store's subset as one JSON document. A subset whose fields are all the very
 * values written last time is not written again. Storage that cannot be read or written
 * is reported in the log and otherwise ignored: the store then works without it.
 */
export function createPersistStorage(
  backend: TextStorage | undefined,
): PersistStorage<PersistedState> {
  let lastWritten: StorageValue<PersistedState> | undefined;

  const isLastWritten = (value: StorageValue<PersistedState>) =>
    lastWritten !== undefined &&
    lastWritten.version === value.version &&
    PERSISTED_FIELDS.every((field) => lastWritten?.state[field] === value.state[field]);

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
      lastWritten = saved as unknown as StorageValue<PersistedState>;
      return lastWritten;
    },

    setItem(name, value) {
      if (!backend || isLastWritten(value)) return;
      try {
        backend.setItem(name, JSON.stringify(value));
        lastWritten = value;
      } catch (error) {
        console.error('store: state cannot be saved:', error);
      }
    },

    removeItem(name) {
      lastWritten = undefined;
      try {
        backend?.removeItem(name);
      } catch (error) {
        console.error('store: saved state cannot be removed:', error);
      }
    },
  };
}
