import type { GatewaySocket, GatewaySocketEvents, OpenGatewaySocket } from '../socket/webSocket';
import type { GatewayMessage } from '../store/records';

/** A socket driven by the test: it opens, receives and drops when told to. */
export class FakeGatewaySocket implements GatewaySocket {
  state: 'connecting' | 'open' | 'closed' = 'connecting';
  /** Every message written to the socket, parsed. */
  readonly sent: GatewayMessage[] = [];

  constructor(
    readonly url: string,
    private readonly events: GatewaySocketEvents,
  ) {}

  isOpen() {
    return this.state === 'open';
  }

  isOpenOrConnecting() {
    return this.state !== 'closed';
  }

  send(text: string) {
    this.sent.push(JSON.parse(text) as GatewayMessage);
  }

  /** Closed by the client: like a browser socket, the close event follows a moment later. */
  close() {
    this.state = 'closed';
    queueMicrotask(() => this.events.onClose());
  }

  /** The connection is established. */
  accept() {
    this.state = 'open';
    this.events.onOpen();
  }

  /** A frame from the service: an object is sent as JSON, a text as it is. */
  deliver(frame: object | string) {
    this.events.onMessage(typeof frame === 'string' ? frame : JSON.stringify(frame));
  }

  /** The service or the network closes the connection. */
  drop() {
    this.state = 'closed';
    this.events.onClose();
  }

  sentTypes(): string[] {
    return this.sent.map(({ type }) => type);
  }
}

/** Opens fake sockets and keeps every one it opened, oldest first. */
export function fakeSocketOpener() {
  const sockets: FakeGatewaySocket[] = [];
  const open: OpenGatewaySocket = (url, events) => {
    const socket = new FakeGatewaySocket(url, events);
    sockets.push(socket);
    return socket;
  };
  return {
    open,
    sockets,
    /** The socket opened last; fails the test when none was opened. */
    latest(): FakeGatewaySocket {
      const socket = sockets.at(-1);
      if (!socket) throw new Error('no socket was opened');
      return socket;
    },
  };
}
