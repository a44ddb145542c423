import { parseJsonObject, type JsonObject } from '../json';
import { serviceEndpoints, type ServiceEndpoints } from './endpoints';
import { RequestError, isNetworkError } from './requestError';
import { withTimeout } from './timedFetch';
import { getToken } from './token';

export const REQUEST_TIMEOUT_MS = 10000;
export const FAILOVER_PROBE_TIMEOUT_MS = 2500;

export interface RequestOptions {
  method?: 'GET' | 'POST' | 'PATCH' | 'DELETE';
  /** The body as JSON text, for writes. */
  body?: string;
  /**
   * Makes each attempt's HTTP exchange instead of the page's own fetch, which reads the reply
   * as a JSON object: for a large reply read elsewhere (a worker) into what the caller needs.
   */
  exchange?: Exchange;
}

/** What one attempt's HTTP exchange came to: its status and body text, or a value read from it. */
export type ExchangeOutcome = { status: number; text: string } | { status: number; value: unknown };

/**
 * One attempt's HTTP exchange: sends the request, stops when the signal aborts (at the
 * time-out), and answers with the reply's status and its body's text or, for a success only,
 * a value read from the body. A failure to reach the service is raised.
 */
export type Exchange = (
  url: string,
  init: RequestInit,
  signal: AbortSignal,
) => Promise<ExchangeOutcome>;

/** The page's own exchange: the body read as text. */
const fetchText: Exchange = async (url, init, signal) => {
  const response = await fetch(url, { ...init, signal });
  return { status: response.status, text: await response.text() };
};

/** Sends one REST request to the service: a path under "/api/" with its query string. */
export type ApiRequest = <Reply = JsonObject>(
  path: string,
  options?: RequestOptions,
) => Promise<Reply>;

/**
 * The one path to the service's REST interface: JSON headers, the bearer token, a time-out
 * per attempt and, on a network failure, a walk over the other nodes for a healthy one.
 *
 * One walk runs at a time. A request that fails while a walk is under way, or that was sent
 * during one, or whose node the client has already left, does not walk itself: it retries once
 * on the node the client is on afterwards. Every rotation of a walk sets off refreshes, so
 * without this rule their failures would start walks of their own, without end while the
 * nodes are down, and concurrent walks would leave the client on a dead node.
 */
export function createApiRequest(
  endpoints: ServiceEndpoints,
  token: () => string | null,
): ApiRequest {
  let walkInProgress: Promise<unknown> | undefined;

  return async function apiRequest<Reply>(path: string, options: RequestOptions = {}) {
    const headers: Record<string, string> = { 'Content-Type': 'application/json' };
    const bearer = token();
    if (bearer) headers.Authorization = `Bearer ${bearer}`;
    const init: RequestInit = { method: options.method ?? 'GET', headers, body: options.body };
    const fetchReply = (url: string) => attemptAt(url, init, options.exchange ?? fetchText);

    const startOrigin = endpoints.currentOrigin();
    const sentDuringWalk = walkInProgress !== undefined;
    try {
      return (await fetchReply(startOrigin + path)) as Reply;
    } catch (error) {
      if (!(error instanceof RequestError) || !isNetworkError(error)) throw error;
      if (sentDuringWalk || walkInProgress || endpoints.currentOrigin() !== startOrigin) {
        await walkInProgress;
        const origin = endpoints.currentOrigin();
        if (origin === startOrigin) throw error;
        return (await attemptElsewhere(() => fetchReply(origin + path), error)) as Reply;
      }
      const walk = failOver(endpoints, startOrigin, (origin) => fetchReply(origin + path), error);
      walkInProgress = walk.catch(() => undefined);
      try {
        return (await walk) as Reply;
      } finally {
        walkInProgress = undefined;
      }
    }
  };
}

/**
 * Rotates through the other nodes, once each, and retries on the first healthy one. Its reply
 * is the answer, a refusal included; a network failure there moves the walk on. Every rotation
 * is announced as a change; a walk without success ends back at the starting node and raises
 * the first error.
 */
async function failOver(
  endpoints: ServiceEndpoints,
  startOrigin: string,
  attempt: (origin: string) => Promise<unknown>,
  firstError: RequestError,
): Promise<unknown> {
  const steps = endpoints.nodeList().length;
  for (let step = 0; step < steps; step += 1) {
    endpoints.rotateNode();
    const origin = endpoints.currentOrigin();
    if (origin === startOrigin) break;
    if (!(await endpoints.probeHealth(origin, FAILOVER_PROBE_TIMEOUT_MS))) continue;
    try {
      return await attemptElsewhere(() => attempt(origin), firstError);
    } catch (error) {
      if (error !== firstError) throw error;
    }
  }
  throw firstError;
}

/**
 * One attempt on a node other than the one that failed. A refusal is the service's answer and
 * is raised; a network failure there raises the first error instead.
 */
async function attemptElsewhere(
  attempt: () => Promise<unknown>,
  firstError: RequestError,
): Promise<unknown> {
  try {
    return await attempt();
  } catch (error) {
    throw error instanceof RequestError && !isNetworkError(error) ? error : firstError;
  }
}

/**
 * One attempt: a successful reply as a JSON object ({} when empty or not JSON) or as the value
 * the exchange read from it, or a request error.
 */
async function attemptAt(url: string, init: RequestInit, exchange: Exchange): Promise<unknown> {
  const outcome = await withTimeout(REQUEST_TIMEOUT_MS, (signal) =>
    exchange(url, init, signal),
  ).catch((error: unknown) => {
    throw new RequestError(error instanceof Error ? error.message : String(error));
  });
  const { status } = outcome;
  const succeeded = status >= 200 && status <= 299;
  if ('value' in outcome && succeeded) return outcome.value;
  const reply = parseJsonObject('text' in outcome ? outcome.text : '');
  if (succeeded) return reply;
  const message =
    typeof reply.error === 'string' && reply.error !== '' ? reply.error : `Ошибка ${status}`;
  throw new RequestError(message, status);
}

/** Requests to the service through the process-wide node list and the stored token. */
export const apiRequest: ApiRequest = createApiRequest(serviceEndpoints, getToken);
