import type { JsonObject } from '../json';

// Frames come from the network: every field is read with its type checked.

/** The field when it is a non-empty text, else the fallback. */
export function textField(frame: JsonObject, key: string, fallback = ''): string {
  const value = frame[key];
  return typeof value === 'string' && value !== '' ? value : fallback;
}

/** The field when it is a finite number. */
export function numberField(frame: JsonObject, key: string): number | undefined {
  const value = frame[key];
  return typeof value === 'number' && Number.isFinite(value) ? value : undefined;
}
