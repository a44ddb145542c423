/** Trims white space and removes every trailing "/"; an empty result means no origin. */
export function normaliseOrigin(origin: string): string {
  return origin.trim().replace(/\/+$/, '');
}

/** The realtime address of a service origin: its WebSocket scheme and the path "/ws". */
export function webSocketUrl(origin: string): string {
  return `${origin.replace(/^http(s?):/i, (_match, secure: string) => (secure ? 'wss:' : 'ws:'))}/ws`;
}
