/** What the gateway hears from its socket. */
export interface GatewaySocketEvents {
  onOpen(): void;
  /** One frame's data: a text for text frames. */
  onMessage(data: unknown): void;
  /** The socket closed or failed to open; an error is always followed by this. */
  onClose(): void;
  /** The socket failed; told before the close that follows. */
  onError?(): void;
}

/** The little the gateway needs of a WebSocket. */
export interface GatewaySocket {
  isOpen(): boolean;
  isOpenOrConnecting(): boolean;
  send(text: string): void;
  close(): void;
}

/** Opens a socket to the address; tests hand in a fake one. */
export type OpenGatewaySocket = (url: string, events: GatewaySocketEvents) => GatewaySocket;

export const openWebSocket: OpenGatewaySocket = (url, events) => {
  const socket = new WebSocket(url);
  socket.onopen = () => events.onOpen();
  socket.onmessage = (event) => events.onMessage(event.data);
  socket.onclose = () => events.onClose();
  socket.onerror = () => events.onError?.();
  return {
    isOpen: () => socket.readyState === WebSocket.OPEN,
    isOpenOrConnecting: () =>
      socket.readyState === WebSocket.OPEN || socket.readyState === WebSocket.CONNECTING,
    send: (text) => socket.send(text),
    close: () => socket.close(),
  };
};
