import WebSocket from 'ws';

interface EvaluateResult {
  result?: { value?: unknown };
  exceptionDetails?: { text: string; exception?: { description?: string } };
}

/** One page of a Chromium-based web view, driven over the DevTools protocol. */
export class DevToolsPage {
  private nextId = 1;
  private readonly waiting = new Map<number, (message: Record<string, unknown>) => void>();
  /** Every protocol event received so far, for the domains a test enabled. */
  readonly events: { method: string; params: Record<string, unknown> }[] = [];

  private constructor(private readonly socket: WebSocket) {
    socket.on('message', (data) => {
      const message = JSON.parse(data.toString()) as Record<string, unknown>;
      if (typeof message.method === 'string') {
        this.events.push({
          method: message.method,
          params: message.params as Record<string, unknown>,
        });
      }
      const resolve = this.waiting.get(message.id as number);
      if (resolve) {
        this.waiting.delete(message.id as number);
        resolve(message);
      }
    });
  }

  /** Waits until the debugging endpoint lists a page whose address starts with `urlPrefix`. */
  static async connect(port: number, urlPrefix: string, timeoutMs = 20_000): Promise<DevToolsPage> {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      try {
        const pages = (await (await fetch(`http://127.0.0.1:${port}/json`)).json()) as Array<{
          url: string;
          webSocketDebuggerUrl: string;
        }>;
        const page = pages.find((candidate) => candidate.url.startsWith(urlPrefix));
        if (page) {
          const socket = new WebSocket(page.webSocketDebuggerUrl);
          await new Promise<void>((resolve, reject) => {
            socket.once('open', () => resolve());
            socket.once('error', reject);
          });
          return new DevToolsPage(socket);
        }
      } catch {
        // not listening yet
      }
      if (Date.now() > deadline) throw new Error(`no page at ${urlPrefix} on port ${port}`);
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }

  /** Sends one protocol command and waits for its answer. */
  send(method: string, params: Record<string, unknown> = {}): Promise<Record<string, unknown>> {
    const id = this.nextId++;
    const answer = new Promise<Record<string, unknown>>((resolve) => this.waiting.set(id, resolve));
    this.socket.send(JSON.stringify({ id, method, params }));
    return answer;
  }

  /** Evaluates an expression in the page, awaiting a promise it yields; throws what it throws. */
  async evaluate<T>(expression: string): Promise<T> {
    const message = await this.send('Runtime.evaluate', {
      expression,
      awaitPromise: true,
      returnByValue: true,
    });
    const result = message.result as EvaluateResult;
    if (result.exceptionDetails) {
      throw new Error(
        result.exceptionDetails.exception?.description ?? result.exceptionDetails.text,
      );
    }
    return result.result?.value as T;
  }

  /** Polls an expression until it is truthy. */
  async waitFor(expression: string, timeoutMs = 10_000): Promise<void> {
    const deadline = Date.now() + timeoutMs;
    while (!(await this.evaluate<boolean>(`Boolean(${expression})`))) {
      if (Date.now() > deadline) throw new Error(`timed out waiting for ${expression}`);
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  }

  close(): void {
    this.socket.close();
  }
}
