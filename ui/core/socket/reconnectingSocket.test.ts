import { fakeSocketOpener } from '../testing/fakeGatewaySocket';
import { ReconnectingSocket, type ReconnectingSocketOptions } from './reconnectingSocket';

function setup(options: Partial<ReconnectingSocketOptions> = {}) {
  const opener = fakeSocketOpener();
  const heard: string[] = [];
  let allowed = true;
  const socket = new ReconnectingSocket({
    url: () => 'ws://node.test/ws',
    openSocket: opener.open,
    reconnectMs: 1000,
    mayReconnect: () => allowed,
    onOpen: () => heard.push('open'),
    onFrame: (frame) => heard.push(`frame ${JSON.stringify(frame)}`),
    onClose: () => heard.push('close'),
    onOpenFailed: () => heard.push('open failed'),
    ...options,
  });
  return { opener, heard, socket, forbidReconnect: () => (allowed = false) };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('ReconnectingSocket', () => {
  it('opens once, sends only while open and hands on frames as JSON objects', () => {
    const { opener, heard, socket } = setup();
    socket.connect();
    socket.connect();
    expect(opener.sockets).toHaveLength(1);
    expect(socket.send({ type: 'LeaveRoom' })).toBe(false);

    opener.latest().accept();
    expect(socket.send({ type: 'LeaveRoom' })).toBe(true);
    opener.latest().deliver({ type: 'Identified' });
    opener.latest().deliver('not json');
    expect(opener.latest().sentTypes()).toEqual(['LeaveRoom']);
    expect(heard).toEqual(['open', 'frame {"type":"Identified"}', 'frame {}']);
  });

  it('opens a new socket one interval after a loss, unless reconnection is no longer wanted', () => {
    const { opener, heard, socket, forbidReconnect } = setup();
    socket.connect();
    opener.latest().accept();
    opener.latest().drop();
    expect(heard).toEqual(['open', 'close']);
    vi.advanceTimersByTime(999);
    expect(opener.sockets).toHaveLength(1);
    vi.advanceTimersByTime(1);
    expect(opener.sockets).toHaveLength(2);

    forbidReconnect();
    opener.latest().drop();
    vi.advanceTimersByTime(5000);
    expect(opener.sockets).toHaveLength(2);
  });

  it('retries a socket that could not be opened', () => {
    const opener = fakeSocketOpener();
    let attempts = 0;
    const { heard, socket } = setup({
      openSocket: (url, events) => {
        attempts += 1;
        if (attempts === 1) throw new Error('refused');
        return opener.open(url, events);
      },
    });
    socket.connect();
    expect(heard).toEqual(['open failed']);
    vi.advanceTimersByTime(1000);
    expect(opener.sockets).toHaveLength(1);
  });

  it('ignores a closed socket and cancels its pending reconnection', async () => {
    const { opener, heard, socket } = setup();
    socket.connect();
    const first = opener.latest();
    first.accept();
    first.drop();
    socket.close();
    vi.advanceTimersByTime(5000);
    expect(opener.sockets).toHaveLength(1);

    socket.connect();
    const second = opener.latest();
    socket.close();
    await Promise.resolve();
    second.deliver({ type: 'Late' });
    expect(heard).toEqual(['open', 'close']);
  });
});
