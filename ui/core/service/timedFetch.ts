/** The failure raised when a request runs past its time-out. */
export class TimeoutError extends Error {
  constructor(timeoutMs: number) {
    super(`Request timeout after ${timeoutMs} ms`);
    this.name = 'TimeoutError';
  }
}

/**
 * Runs `work` with a signal that aborts it after `timeoutMs`; past that a {@link TimeoutError}
 * is raised, whatever the work raises on its abort.
 */
export async function withTimeout<T>(
  timeoutMs: number,
  work: (signal: AbortSignal) => Promise<T>,
): Promise<T> {
  const controller = new AbortController();
  let timedOut = false;
  const timer = setTimeout(() => {
    timedOut = true;
    controller.abort();
  }, timeoutMs);
  try {
    return await work(controller.signal);
  } catch (error) {
    throw timedOut ? new TimeoutError(timeoutMs) : error;
  } finally {
    clearTimeout(timer);
  }
}

/**
 * Fetches a URL and reads the reply with `readReply`, all within `timeoutMs`: past it the
 * request is aborted and a {@link TimeoutError} is raised.
 */
export function timedFetch<T>(
  url: string,
  init: RequestInit,
  timeoutMs: number,
  readReply: (response: Response) => Promise<T>,
): Promise<T> {
  return withTimeout(timeoutMs, async (signal) => readReply(await fetch(url, { ...init, signal })));
}
