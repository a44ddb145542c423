import { isJsonObject, type JsonObject } from '../../json';

// Replies and frames come from the network: every field is read with its type checked.

/** The field when it is a non-empty text, else the fallback. */
export function textField(record: JsonObject, key: string, fallback = ''): string {
  const value = record[key];
  return typeof value === 'string' && value !== '' ? value : fallback;
}

/** The field when it is a finite number. */
export function numberField(record: JsonObject, key: string): number | undefined {
  const value = record[key];
  return typeof value === 'number' && Number.isFinite(value) ? value : undefined;
}

/** A wire record with the one thing every record needs: a non-empty text id. */
export type IdentifiedWire = JsonObject & { id: string };

/** The record's id rule: anything that is not an object with a non-empty text id is no record. */
export function hasWireId(value: unknown): value is IdentifiedWire {
  return isJsonObject(value) && typeof value.id === 'string' && value.id !== '';
}

/** The records of a list that the mapper accepts, in order; a list field that is not a list is empty. */
export function mapWireList<T>(value: unknown, map: (wire: unknown) => T | null): T[] {
  if (!Array.isArray(value)) return [];
  const records: T[] = [];
  for (const wire of value) {
    const record = map(wire);
    if (record !== null) records.push(record);
  }
  return records;
}
