import { vi } from 'vitest';

/** How the fake network answers one request. */
export type FakeReply =
  | { status: number; body?: unknown }
  /** No reply: the connection is refused. */
  | 'refused'
  /** No reply until the request is aborted. */
  | 'hang';

export interface FetchCall {
  url: string;
  init: RequestInit;
}

/** Replaces the global fetch with one answering from `reply`; returns the calls made. */
export function stubFetch(reply: (url: string, init: RequestInit) => FakeReply): FetchCall[] {
  const calls: FetchCall[] = [];
  vi.stubGlobal('fetch', (input: RequestInfo | URL, init: RequestInit = {}) => {
    const url = String(input);
    calls.push({ url, init });
    const outcome = reply(url, init);
    if (outcome === 'refused') return Promise.reject(new TypeError('Failed to fetch'));
    if (outcome === 'hang') {
      return new Promise<Response>((_resolve, reject) => {
        init.signal?.addEventListener('abort', () =>
          reject(new DOMException('The operation was aborted.', 'AbortError')),
        );
      });
    }
    const body =
      outcome.body === undefined || typeof outcome.body === 'string'
        ? outcome.body
        : JSON.stringify(outcome.body);
    return Promise.resolve(new Response(body ?? null, { status: outcome.status }));
  });
  return calls;
}

/** Answers by origin: healthy nodes answer their health check, others refuse everything. */
export function nodesAnswering(
  healthy: readonly string[],
  apiReply: (url: string) => FakeReply = () => ({ status: 200, body: {} }),
): (url: string) => FakeReply {
  return (url) => {
    const origin = new URL(url).origin;
    if (!healthy.includes(origin)) return 'refused';
    return url.endsWith('/api/health') ? { status: 200 } : apiReply(url);
  };
}
