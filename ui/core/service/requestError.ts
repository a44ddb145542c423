/** A failed service request: the text to show the user and the HTTP status, if a reply came. */
export class RequestError extends Error {
  readonly status: number | undefined;

  constructor(message: string, status?: number) {
    super(message);
    this.name = 'RequestError';
    this.status = status;
  }
}

const NETWORK_FAILURE_WORDS = /fetch failed|network|failed to fetch|econnrefused|timeout/i;

/**
 * True for a failure without any HTTP reply, and for any failure whose text names a network
 * failure, an error reply's own text included.
 */
export function isNetworkError(error: RequestError): boolean {
  return error.status === undefined || NETWORK_FAILURE_WORDS.test(error.message);
}

/**
 * The service's own explanation of a failed request: the reply's error text. Undefined when
 * the reply carried none (the message is then only "Ошибка" and the status) or no reply came.
 */
export function serviceErrorText(error: unknown): string | undefined {
  if (!(error instanceof RequestError) || error.status === undefined) return undefined;
  return error.message === `Ошибка ${error.status}` ? undefined : error.message;
}
