import { deployment } from '../deployment';
import { isJsonObject } from '../json';
import { normaliseOrigin, webSocketUrl } from './origin';
import { timedFetch } from './timedFetch';

export const NODE_LIST_TIMEOUT_MS = 4000;
export const HEALTH_CHECK_TIMEOUT_MS = 3000;

/**
 * The service nodes the client knows and which one is current. The primary origin is always
 * listed; every change of the list or of the current node raises the endpoint version and
 * tells the listeners, so that connections can move to the new node.
 */
export class ServiceEndpoints {
  readonly primaryOrigin: string;
  private nodes: readonly string[];
  private position = 0;
  private version = 0;
  private readonly listeners = new Set<() => void>();

  constructor(primaryOrigin: string) {
    this.primaryOrigin = normaliseOrigin(primaryOrigin);
    if (!this.primaryOrigin) throw new Error('The primary service origin is empty');
    this.nodes = [this.primaryOrigin];
  }

  nodeList(): readonly string[] {
    return this.nodes;
  }

  /** The current node; the primary origin when a shorter list left the position outside it. */
  currentOrigin(): string {
    return this.nodes[this.position] ?? this.primaryOrigin;
  }

  gatewayUrl(): string {
    return webSocketUrl(this.currentOrigin());
  }

  endpointVersion(): number {
    return this.version;
  }

  /** Registers a listener told after every change; returns the function that removes it. */
  onEndpointChange(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  }

  /** Replaces the node list by the given origins (normalised, deduplicated, primary added). */
  setNodeList(origins: readonly string[]): void {
    const nodes = [
      ...new Set(
        [...origins.map(normaliseOrigin), this.primaryOrigin].filter((origin) => origin !== ''),
      ),
    ];
    const unchanged =
      nodes.length === this.nodes.length && nodes.every((node, i) => node === this.nodes[i]);
    if (unchanged) return;
    this.nodes = nodes;
    this.changed();
  }

  /** Makes a listed node current; an unlisted or already current one changes nothing. */
  selectNode(origin: string): void {
    const index = this.nodes.indexOf(normaliseOrigin(origin));
    if (index < 0 || index === this.position) return;
    this.position = index;
    this.changed();
  }

  /** Moves to the next node; false, with nothing changed, when only one node is known. */
  rotateNode(): boolean {
    if (this.nodes.length === 1) return false;
    this.position = (this.position + 1) % this.nodes.length;
    this.changed();
    return true;
  }

  /** Asks the current node for the node list; any failure leaves the list as it was. */
  async refreshNodeList(): Promise<void> {
    try {
      const reply: unknown = await timedFetch(
        `${this.currentOrigin()}/api/nodes`,
        {},
        NODE_LIST_TIMEOUT_MS,
        async (response) => JSON.parse(await response.text()),
      );
      this.setNodeList([this.primaryOrigin, ...announcedOrigins(reply)]);
    } catch {
      // The node list is a hint: without it the client keeps the nodes it knows.
    }
  }

  /** True when the node answers its health check with a 2xx status within the time-out. */
  async probeHealth(origin: string, timeoutMs = HEALTH_CHECK_TIMEOUT_MS): Promise<boolean> {
    try {
      return await timedFetch(`${origin}/api/health`, {}, timeoutMs, async (response) => {
        void response.body?.cancel().catch(() => undefined);
        return response.ok;
      });
    } catch {
      return false;
    }
  }

  /**
   * Probes the current node and, when it is unhealthy, moves to the first healthy other node.
   * True when it switched.
   */
  async checkCurrentNode(): Promise<boolean> {
    const current = this.currentOrigin();
    if (await this.probeHealth(current)) return false;
    for (const node of [...this.nodes]) {
      if (node === current) continue;
      if (await this.probeHealth(node)) {
        this.selectNode(node);
        return true;
      }
    }
    return false;
  }

  private changed(): void {
    this.version += 1;
    for (const listener of [...this.listeners]) {
      try {
        listener();
      } catch (error) {
        console.error('endpoint change listener failed:', error);
      }
    }
  }
}

/**
 * The node origins of a node-list reply, in reply order and with the answering node last.
 * Only absolute http(s) addresses count: anything else would be taken relative to the page.
 */
function announcedOrigins(reply: unknown): string[] {
  if (!isJsonObject(reply)) return [];
  const nodes = Array.isArray(reply.nodes) ? reply.nodes : [];
  return [...nodes, reply.self]
    .map((node) => (isJsonObject(node) && typeof node.url === 'string' ? node.url : ''))
    .filter((url) => /^https?:\/\/[^/]/i.test(url.trim()));
}

/** The process-wide node list, starting at the deployment's primary origin. */
export const serviceEndpoints = new ServiceEndpoints(deployment.primaryOrigin);
