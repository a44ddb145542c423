// @vitest-environment node
import { nodesAnswering, stubFetch } from '../testing/fakeFetch';
import { ServiceEndpoints } from './endpoints';
import { normaliseOrigin } from './origin';

const PRIMARY = 'https://main.example';
const A = 'https://a.example';
const B = 'https://b.example';
const C = 'https://c.example';

function endpointsWithListener(primary = PRIMARY) {
  const endpoints = new ServiceEndpoints(primary);
  const listener = vi.fn();
  endpoints.onEndpointChange(listener);
  return { endpoints, listener };
}

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('origins', () => {
  it.each([
    ['  https://a.example/// ', 'https://a.example'],
    ['https://a.example:8443', 'https://a.example:8443'],
    [' / ', ''],
    ['', ''],
  ])('normalises %j to %j', (origin, expected) => {
    expect(normaliseOrigin(origin)).toBe(expected);
  });

  it.each([
    ['https://chat.example:8443', 'wss://chat.example:8443/ws'],
    ['http://127.0.0.1:3001/', 'ws://127.0.0.1:3001/ws'],
    ['HTTPS://Chat.example', 'wss://Chat.example/ws'],
  ])('gives %s the gateway address %s', (primary, gateway) => {
    expect(new ServiceEndpoints(primary).gatewayUrl()).toBe(gateway);
  });
});

describe('setNodeList', () => {
  it.each([
    ['keeps reply order and puts the primary last', [A, B], [A, B, PRIMARY]],
    ['drops duplicates and trailing slashes', [`${A}/`, A, ` ${B}// `, B], [A, B, PRIMARY]],
    ['keeps a primary given in the middle where it stands', [A, `${PRIMARY}/`, B], [A, PRIMARY, B]],
    ['leaves empty origins out', ['', '  ', A], [A, PRIMARY]],
  ])('%s', (_case, given, expected) => {
    const { endpoints, listener } = endpointsWithListener();

    endpoints.setNodeList(given);

    expect(endpoints.nodeList()).toEqual(expected);
    expect(endpoints.endpointVersion()).toBe(1);
    expect(listener).toHaveBeenCalledOnce();
  });

  it('changes nothing and tells nobody when the list is the same', () => {
    const { endpoints, listener } = endpointsWithListener();
    endpoints.setNodeList([A, B]);

    endpoints.setNodeList([`${A}/`, B, PRIMARY]);

    expect(endpoints.endpointVersion()).toBe(1);
    expect(listener).toHaveBeenCalledOnce();
  });

  it('falls back to the primary past the end of a shorter list, then rotates from there', () => {
    const { endpoints } = endpointsWithListener();
    endpoints.setNodeList([PRIMARY, A, B, C]);
    endpoints.selectNode(C);

    endpoints.setNodeList([PRIMARY, A]);
    expect(endpoints.currentOrigin()).toBe(PRIMARY);

    endpoints.rotateNode();
    expect(endpoints.currentOrigin()).toBe(PRIMARY); // (3 + 1) mod 2 = 0
    endpoints.rotateNode();
    expect(endpoints.currentOrigin()).toBe(A);
  });
});

describe('selectNode and rotateNode', () => {
  it('selects only a listed node that is not current', () => {
    const { endpoints, listener } = endpointsWithListener();
    endpoints.setNodeList([PRIMARY, A]);
    listener.mockClear();

    endpoints.selectNode(C);
    endpoints.selectNode(PRIMARY);
    expect(listener).not.toHaveBeenCalled();

    endpoints.selectNode(`${A}/`);
    expect(endpoints.currentOrigin()).toBe(A);
    expect(listener).toHaveBeenCalledOnce();
  });

  it('does not rotate a single node', () => {
    const { endpoints, listener } = endpointsWithListener();

    expect(endpoints.rotateNode()).toBe(false);
    expect(endpoints.endpointVersion()).toBe(0);
    expect(listener).not.toHaveBeenCalled();
  });

  it('stops telling a listener once it is removed', () => {
    const endpoints = new ServiceEndpoints(PRIMARY);
    const listener = vi.fn();
    const remove = endpoints.onEndpointChange(listener);
    endpoints.setNodeList([A]);

    remove();
    endpoints.rotateNode();

    expect(listener).toHaveBeenCalledOnce();
  });
});

describe('refreshNodeList', () => {
  it('lists the primary first, every announced node once and the answering node last', async () => {
    const calls = stubFetch(() => ({
      status: 200,
      body: {
        nodes: [{ url: `${B}/` }, { url: PRIMARY }, { url: '' }, {}, { url: B }, { url: A }],
        self: { url: C },
      },
    }));
    const endpoints = new ServiceEndpoints(PRIMARY);

    await endpoints.refreshNodeList();

    expect(calls.map(({ url }) => url)).toEqual([`${PRIMARY}/api/nodes`]);
    expect(calls[0]?.init.headers).toBeUndefined();
    expect(endpoints.nodeList()).toEqual([PRIMARY, B, A, C]);
  });

  it('reads the list whatever the status and skips what is not a web address', async () => {
    stubFetch(() => ({
      status: 503,
      body: { nodes: [{ url: 'javascript:alert(1)' }, { url: 'b.example' }, { url: A }] },
    }));
    const endpoints = new ServiceEndpoints(PRIMARY);

    await endpoints.refreshNodeList();

    expect(endpoints.nodeList()).toEqual([PRIMARY, A]);
  });

  it.each([
    ['a reply that is not JSON', () => ({ status: 200, body: '<html>' }) as const],
    ['a refused connection', () => 'refused' as const],
    ['no reply within 4000 ms', () => 'hang' as const],
  ])('keeps the list after %s', async (_case, reply) => {
    stubFetch(reply);
    const { endpoints, listener } = endpointsWithListener();

    const refreshed = endpoints.refreshNodeList();
    await vi.advanceTimersByTimeAsync(4000);
    await refreshed;

    expect(endpoints.nodeList()).toEqual([PRIMARY]);
    expect(listener).not.toHaveBeenCalled();
  });
});

describe('health', () => {
  it.each([
    [{ status: 204 }, true],
    [{ status: 299 }, true],
    [{ status: 503 }, false],
    ['refused', false],
  ] as const)('judges the reply %j healthy: %s', async (reply, healthy) => {
    stubFetch(() => reply);

    await expect(new ServiceEndpoints(PRIMARY).probeHealth(A)).resolves.toBe(healthy);
  });

  it('gives up on a silent node at the time-out', async () => {
    stubFetch(() => 'hang');
    const probe = new ServiceEndpoints(PRIMARY).probeHealth(A, 3000);
    let result: boolean | undefined;
    void probe.then((healthy) => (result = healthy));

    await vi.advanceTimersByTimeAsync(2999);
    expect(result).toBeUndefined();
    await vi.advanceTimersByTimeAsync(1);
    expect(result).toBe(false);
  });

  it('keeps a healthy current node without probing the others', async () => {
    const calls = stubFetch(nodesAnswering([PRIMARY, A]));
    const endpoints = new ServiceEndpoints(PRIMARY);
    endpoints.setNodeList([PRIMARY, A]);

    await expect(endpoints.checkCurrentNode()).resolves.toBe(false);
    expect(calls.map(({ url }) => url)).toEqual([`${PRIMARY}/api/health`]);
  });

  it('moves to the first healthy node, probing one node at a time', async () => {
    const calls = stubFetch((url) => (url.startsWith(A) ? 'hang' : nodesAnswering([C])(url)));
    const { endpoints, listener } = endpointsWithListener();
    endpoints.setNodeList([PRIMARY, A, B, C]);
    listener.mockClear();

    const check = endpoints.checkCurrentNode();
    await vi.advanceTimersByTimeAsync(0);
    expect(calls.map(({ url }) => new URL(url).origin)).toEqual([PRIMARY, A]);
    await vi.advanceTimersByTimeAsync(3000);

    await expect(check).resolves.toBe(true);
    expect(calls.map(({ url }) => new URL(url).origin)).toEqual([PRIMARY, A, B, C]);
    expect(endpoints.currentOrigin()).toBe(C);
    expect(listener).toHaveBeenCalledOnce();
  });

  it('stays put when no node is healthy', async () => {
    stubFetch(() => 'refused');
    const endpoints = new ServiceEndpoints(PRIMARY);
    endpoints.setNodeList([PRIMARY, A]);

    await expect(endpoints.checkCurrentNode()).resolves.toBe(false);
    expect(endpoints.currentOrigin()).toBe(PRIMARY);
  });
});
