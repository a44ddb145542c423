import type { Page } from '@playwright/test';

/** One JSON frame of a realtime socket. */
export type GatewayFrame = Record<string, unknown>;

/** The frame a text holds; none for a text that is not a JSON object. */
export function parseFrame(text: string): GatewayFrame | undefined {
  try {
    const frame: unknown = JSON.parse(text);
    return frame && typeof frame === 'object' ? (frame as GatewayFrame) : undefined;
  } catch {
    return undefined;
  }
}

interface LoggedFrame {
  direction: 'sent' | 'received';
  frame: GatewayFrame;
}

/** One socket the page opened to a node's /ws, with its frames in the order they passed. */
export class GatewaySocketLog {
  readonly frames: LoggedFrame[] = [];
  closed = false;

  constructor(readonly url: string) {}

  /** The `type` of every frame the client sent, in order. */
  sentTypes(): unknown[] {
    return this.frames.filter((f) => f.direction === 'sent').map((f) => f.frame.type);
  }

  sent(type: string): GatewayFrame[] {
    return this.of('sent', type);
  }

  received(type: string): GatewayFrame[] {
    return this.of('received', type);
  }

  add(direction: LoggedFrame['direction'], payload: string | Buffer) {
    const frame = parseFrame(payload.toString());
    if (frame) this.frames.push({ direction, frame });
  }

  private of(direction: LoggedFrame['direction'], type: string): GatewayFrame[] {
    return this.frames
      .filter((f) => f.direction === direction && f.frame.type === type)
      .map((f) => f.frame);
  }
}

/**
 * Everything the page says and hears on its realtime sockets: every WebSocket it opens to a
 * "/ws" address, in opening order. Made before the page opens its first socket.
 */
export class GatewayTraffic {
  readonly sockets: GatewaySocketLog[] = [];

  constructor(page: Page) {
    page.on('websocket', (socket) => {
      if (new URL(socket.url()).pathname !== '/ws') return;
      const log = new GatewaySocketLog(socket.url());
      this.sockets.push(log);
      socket.on('framesent', ({ payload }) => log.add('sent', payload));
      socket.on('framereceived', ({ payload }) => log.add('received', payload));
      socket.on('close', () => (log.closed = true));
    });
  }

  /** The socket opened last, if any. */
  latest(): GatewaySocketLog | undefined {
    return this.sockets.at(-1);
  }

  /** Frames of a type the client received on any of its sockets, in order. */
  received(type: string): GatewayFrame[] {
    return this.sockets.flatMap((socket) => socket.received(type));
  }

  /** The largest event number the client has seen so far. */
  largestEventId(): number {
    const ids = this.sockets.flatMap((socket) =>
      socket.frames
        .filter((f) => f.direction === 'received' && typeof f.frame.ev_id === 'number')
        .map((f) => f.frame.ev_id as number),
    );
    return Math.max(0, ...ids);
  }
}
