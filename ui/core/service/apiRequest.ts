import { parseJsonObject, type JsonObject } from '../json';
import { serviceEndpoints, type ServiceEndpoints } from './endpoints';
import { RequestError, isNetworkError } from './requestError';
import { timedFetch } from './timedFetch';
import { getToken } from './token';

export const REQUEST_TIMEOUT_MS = 10000;
export const FAILOVER_PROBE_TIMEOUT_MS = 2500;

export interface RequestOptions {
  method?: 'GET' | 'POST' | 'PATCH' | 'DELETE';
  /** The body as JSON text, for writes. */
  body?: string;
  /**
   * What a successful reply resolves to: its JSON object (the default), or its body as a blob,
   * for a large reply read off the main thread (the page takes a blob's bytes in without
   * touching them; reading them into memory is what costs). A refusal is read as JSON either way.
   */
  replyAs?: 'json' | 'blob';
}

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
    const fetchReply = (url: string) => fetchAs(url, init, options.replyAs ?? 'json');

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
  attempt: (origin: string) => Promise<AttemptReply>,
  firstError: RequestError,
): Promise<AttemptReply> {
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
  attempt: () => Promise<AttemptReply>,
  firstError: RequestError,
): Promise<AttemptReply> {
  try {
    return await attempt();
  } catch (error) {
    throw error instanceof RequestError && !isNetworkError(error) ? error : firstError;
  }
}

/** A successful reply as one attempt reads it. */
type AttemptReply = JsonObject | Blob;

/**
 * One attempt: a successful reply as a JSON object ({} when empty or not JSON) or as a blob,
 * or a request error.
 */
async function fetchAs(
  url: string,
  init: RequestInit,
  replyAs: 'json' | 'blob',
): Promise<AttemptReply> {
  const outcome = await timedFetch<{ blob: Blob } | { status: number; reply: JsonObject }>(
    url,
    init,
    REQUEST_TIMEOUT_MS,
    async (response) =>
      response.ok && replyAs === 'blob'
        ? { blob: await response.blob() }
        : { status: response.status, reply: parseJsonObject(await response.text()) },
  ).catch((error: unknown) => {
    throw new RequestError(error instanceof Error ? error.message : String(error));
  });
  if ('blob' in outcome) return outcome.blob;
  const { status, reply } = outcome;
  if (status >= 200 && status <= 299) return reply;
  const message =
    typeof reply.error === 'string' && reply.error !== '' ? reply.error : `Ошибка ${status}`;
  throw new RequestError(message, status);
}

/** Requests to the service through the process-wide node list and the stored token. */
export const apiRequest: ApiRequest = createApiRequest(serviceEndpoints, getToken);
