import WebSocket from 'ws';
import { parseFrame, type GatewayFrame } from './gatewayTraffic';

/** Another user's realtime connection, opened by a test rather than by a client. */
export interface GatewayClient {
  send(frame: object): void;
  /** Frames of a type the node has sent since identification, in order. */
  received(type: string): GatewayFrame[];
  close(): Promise<void>;
}

const identifyTimeoutMs = 5_000;

/** Opens the user's realtime connection to a node and resolves once the node has identified it. */
export async function connectGateway(serviceUrl: string, token: string): Promise<GatewayClient> {
  const socket = new WebSocket(`${serviceUrl.replace(/^http/, 'ws')}/ws`);
  const frames: GatewayFrame[] = [];
  socket.on('message', (data: WebSocket.RawData) => {
    const frame = parseFrame(data.toString());
    if (frame) frames.push(frame);
  });
  await new Promise<void>((identified, fail) => {
    const timer = setTimeout(() => fail(new Error('no "Identified" in time')), identifyTimeoutMs);
    socket.once('open', () => socket.send(JSON.stringify({ type: 'Identify', token })));
    const onMessage = () => {
      if (!frames.some((frame) => frame.type === 'Identified')) return;
      clearTimeout(timer);
      socket.off('message', onMessage);
      identified();
    };
    socket.on('message', onMessage);
    socket.once('close', (code, reason) => {
      clearTimeout(timer);
      fail(new Error(`the gateway closed with ${code} ${reason.toString()}`));
    });
    socket.on('error', fail);
  });
  return {
    send: (frame) => socket.send(JSON.stringify(frame)),
    received: (type) => frames.filter((frame) => frame.type === type),
    close: () =>
      new Promise((closed) => {
        if (socket.readyState === WebSocket.CLOSED) return closed();
        socket.once('close', () => closed());
        socket.close();
      }),
  };
}
