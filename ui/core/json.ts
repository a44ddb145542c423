export type JsonObject = Record<string, unknown>;

/** True for a non-null, non-array object, as a parsed JSON object is. */
export function isJsonObject(value: unknown): value is JsonObject {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** Parses a text as a JSON object; anything else (empty, not JSON, not an object) gives {}. */
export function parseJsonObject(text: string): JsonObject {
  try {
    const value: unknown = JSON.parse(text);
    return isJsonObject(value) ? value : {};
  } catch {
    return {};
  }
}

/** The value when it is a list, else an empty list: replies may lack a field or garble it. */
export function jsonList<T>(value: T[] | undefined): T[] {
  return Array.isArray(value) ? value : [];
}
