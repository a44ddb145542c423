import type { ApiRequest, Exchange } from '../apiRequest';

/** Builds a path, percent-encoding every inserted value as a URI component (UTF-8). */
export function apiPath(fixed: TemplateStringsArray, ...segments: string[]): string {
  return fixed.reduce((path, part, i) => path + encodeURIComponent(segments[i - 1] ?? '') + part);
}

/** The given fields without those left undefined: absent values are never sent as nulls. */
export function definedFields<T extends object>(fields: T): Partial<T> {
  return Object.fromEntries(
    Object.entries(fields).filter(([, value]) => value !== undefined),
  ) as Partial<T>;
}

/** The HTTP verbs of the catalogue over the request layer; bodies are sent as JSON. */
export interface ApiTransport {
  get<Reply>(path: string): Promise<Reply>;
  /** A GET whose every attempt is made by `exchange`; a success is the value it read. */
  getVia<Reply>(path: string, exchange: Exchange): Promise<Reply>;
  post<Reply>(path: string, body?: object): Promise<Reply>;
  patch<Reply>(path: string, body: object): Promise<Reply>;
  delete<Reply>(path: string): Promise<Reply>;
}

export function createTransport(request: ApiRequest): ApiTransport {
  const withBody = (body: object | undefined) =>
    body === undefined ? {} : { body: JSON.stringify(body) };
  return {
    get: (path) => request(path),
    getVia: (path, exchange) => request(path, { exchange }),
    post: (path, body) => request(path, { method: 'POST', ...withBody(body) }),
    patch: (path, body) => request(path, { method: 'PATCH', ...withBody(body) }),
    delete: (path) => request(path, { method: 'DELETE' }),
  };
}

/** A reply the client reads nothing from beyond its success. */
export type NoReply = Record<string, unknown>;
