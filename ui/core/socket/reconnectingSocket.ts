import { parseJsonObject, type JsonObject } from '../json';
import type { GatewayMessage } from '../store/records';
import { openWebSocket, type GatewaySocket, type OpenGatewaySocket } from './webSocket';

export interface ReconnectingSocketOptions {
  /** Where to connect; asked at every (re)connection, so a node change takes effect. */
  url(): string;
  /** Opens the socket; a real WebSocket unless a test gives a fake. */
  openSocket?: OpenGatewaySocket;
  /** How long a lost or failed socket waits before the next try; there is no back-off. */
  reconnectMs: number;
  /** Asked when a reconnection is due; false leaves the socket closed. */
  mayReconnect(): boolean;
  /** The current socket opened. */
  onOpen(): void;
  /** A frame from the current socket; anything but a JSON object arrives as an empty one. */
  onFrame(frame: JsonObject): void;
  /** The current socket closed; a reconnection is scheduled after this. */
  onClose?(): void;
  /** The socket could not be opened; a reconnection is scheduled after this. */
  onOpenFailed(error: unknown): void;
  /** The current socket failed; its close follows. */
  onError?(): void;
}

/**
 * One socket at a time, opened again after every loss until {@link close}. Events from a socket
 * that has since been replaced or closed are dropped, so callers only ever hear the current one.
 */
export class ReconnectingSocket {
  private readonly openSocket: OpenGatewaySocket;
  private socket: GatewaySocket | null = null;
  private reconnectTimer: ReturnType<typeof setTimeout> | undefined;

  constructor(private readonly options: ReconnectingSocketOptions) {
    this.openSocket = options.openSocket ?? openWebSocket;
  }

  /** Opens the socket unless one is already open or on its way. */
  connect(): void {
    if (this.socket?.isOpenOrConnecting()) return;
    const { options } = this;
    let current: GatewaySocket;
    try {
      current = this.openSocket(options.url(), {
        onOpen: () => {
          if (this.socket === current) options.onOpen();
        },
        onMessage: (data) => {
          if (this.socket === current)
            options.onFrame(parseJsonObject(typeof data === 'string' ? data : ''));
        },
        onClose: () => {
          if (this.socket !== current) return;
          this.socket = null;
          options.onClose?.();
          this.scheduleReconnect();
        },
        onError: () => {
          if (this.socket === current) options.onError?.();
        },
      });
    } catch (error) {
      options.onOpenFailed(error);
      this.scheduleReconnect();
      return;
    }
    this.socket = current;
  }

  /** Writes the message when the socket is open; says whether it did. */
  send(message: GatewayMessage): boolean {
    if (!this.socket?.isOpen()) return false;
    this.socket.send(JSON.stringify(message));
    return true;
  }

  /** Closes the socket and cancels any pending reconnection; {@link connect} starts afresh. */
  close(): void {
    clearTimeout(this.reconnectTimer);
    this.reconnectTimer = undefined;
    const previous = this.socket;
    this.socket = null;
    previous?.close();
  }

  private scheduleReconnect(): void {
    clearTimeout(this.reconnectTimer);
    this.reconnectTimer = setTimeout(() => {
      this.reconnectTimer = undefined;
      if (this.options.mayReconnect()) this.connect();
    }, this.options.reconnectMs);
  }
}
