// @vitest-environment node
import { nodesAnswering, stubFetch, type FakeReply } from '../testing/fakeFetch';
import { createApiRequest, type Exchange } from './apiRequest';
import { ServiceEndpoints } from './endpoints';
import { RequestError } from './requestError';

const PRIMARY = 'https://n1.example';
const N2 = 'https://n2.example';
const N3 = 'https://n3.example';

function setUp(nodes: string[] = [PRIMARY], token: string | null = null) {
  const endpoints = new ServiceEndpoints(PRIMARY);
  endpoints.setNodeList(nodes);
  const listener = vi.fn();
  endpoints.onEndpointChange(listener);
  const versionBefore = endpoints.endpointVersion();
  const request = createApiRequest(endpoints, () => token);
  return {
    endpoints,
    listener,
    request,
    rotations: () => endpoints.endpointVersion() - versionBefore,
  };
}

/** Settles a request whatever it does, running the fake clock meanwhile. */
async function settle<T>(pending: Promise<T>): Promise<T | RequestError> {
  const outcome = pending.catch((error: RequestError) => error);
  await vi.runAllTimersAsync();
  return outcome;
}

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('one attempt', () => {
  it('sends JSON headers on every method and the bearer token when there is one', async () => {
    const calls = stubFetch(() => ({ status: 200, body: {} }));
    const signedIn = setUp([PRIMARY], 'tok-1');
    const signedOut = setUp([PRIMARY], null);

    await signedIn.request('/api/me');
    await signedIn.request('/api/friends/u1', { method: 'DELETE' });
    await signedIn.request('/api/login', { method: 'POST', body: '{"a":1}' });
    await signedOut.request('/api/me');

    expect(calls.map(({ url, init }) => [url, init.method, init.headers, init.body])).toEqual([
      [
        `${PRIMARY}/api/me`,
        'GET',
        { 'Content-Type': 'application/json', Authorization: 'Bearer tok-1' },
        undefined,
      ],
      [
        `${PRIMARY}/api/friends/u1`,
        'DELETE',
        { 'Content-Type': 'application/json', Authorization: 'Bearer tok-1' },
        undefined,
      ],
      [
        `${PRIMARY}/api/login`,
        'POST',
        { 'Content-Type': 'application/json', Authorization: 'Bearer tok-1' },
        '{"a":1}',
      ],
      [`${PRIMARY}/api/me`, 'GET', { 'Content-Type': 'application/json' }, undefined],
    ]);
  });

  it.each<[string, FakeReply, unknown]>([
    ['a JSON object', { status: 200, body: { user: { id: 'u1' } } }, { user: { id: 'u1' } }],
    ['204 without a body', { status: 204 }, {}],
    ['an HTML page', { status: 200, body: '<!doctype html><p>hi</p>' }, {}],
    ['JSON that is not an object', { status: 200, body: '[1,2]' }, {}],
  ])('reads %s', async (_case, reply, expected) => {
    stubFetch(() => reply);

    await expect(setUp().request('/api/me')).resolves.toEqual(expected);
  });

  it.each<[string, FakeReply, string, number]>([
    ['the error text', { status: 400, body: { error: 'Неверный пароль' } }, 'Неверный пароль', 400],
    ['the status without an error text', { status: 502, body: '<html>' }, 'Ошибка 502', 502],
    ['the status for an empty error text', { status: 500, body: { error: '' } }, 'Ошибка 500', 500],
  ])('raises %s', async (_case, reply, message, status) => {
    stubFetch(() => reply);

    const error = await settle(setUp().request('/api/me'));

    expect(error).toBeInstanceOf(RequestError);
    expect(error).toMatchObject({ message, status });
  });

  it('makes each attempt with the given exchange, after a failover too, and reads a refusal as JSON', async () => {
    stubFetch(nodesAnswering([N2]));
    const exchange = vi.fn<Exchange>(async (url) =>
      url.endsWith('/refused')
        ? { status: 403, text: '{"error":"Нет доступа"}' }
        : { status: 200, value: ['read', url] },
    );
    const { request } = setUp([PRIMARY, N2]);
    exchange.mockImplementationOnce(() => Promise.reject(new TypeError('Failed to fetch')));

    const afterWalk = await settle(request('/api/list', { exchange }));
    const refusal = await settle(request('/api/refused', { exchange }));

    expect(afterWalk).toEqual(['read', `${N2}/api/list`]);
    expect(refusal).toMatchObject({ message: 'Нет доступа', status: 403 });
    expect(exchange.mock.calls.map(([url, init]) => [url, init.method])).toEqual([
      [`${PRIMARY}/api/list`, 'GET'],
      [`${N2}/api/list`, 'GET'],
      [`${N2}/api/refused`, 'GET'],
    ]);
  });

  it('stops an exchange that has not answered within the time-out', async () => {
    const exchange: Exchange = (_url, _init, signal) =>
      new Promise((_resolve, reject) =>
        signal.addEventListener('abort', () => reject(new Error('stopped'))),
      );

    const error = await settle(setUp().request('/api/list', { exchange }));

    expect(error).toMatchObject({ message: 'Request timeout after 10000 ms', status: undefined });
  });
});

describe('failover', () => {
  it('raises a 401 at once, without moving to another node', async () => {
    const calls = stubFetch(() => ({ status: 401, body: {} }));
    const { request, listener, endpoints } = setUp([PRIMARY, N2, N3]);

    const error = await settle(request('/api/me'));

    expect(error).toMatchObject({ message: 'Ошибка 401', status: 401 });
    expect(calls).toHaveLength(1);
    expect(listener).not.toHaveBeenCalled();
    expect(endpoints.currentOrigin()).toBe(PRIMARY);
  });

  it.each<[string, FakeReply, string]>([
    ['a refused connection', 'refused', 'Failed to fetch'],
    ['no reply within 10000 ms', 'hang', 'Request timeout after 10000 ms'],
  ])('raises %s at once with a single node', async (_case, reply, message) => {
    const calls = stubFetch(() => reply);
    const { request, listener } = setUp();

    const error = await settle(request('/api/me'));

    expect(error).toMatchObject({ message, status: undefined });
    expect(calls).toHaveLength(1);
    expect(listener).not.toHaveBeenCalled();
  });

  it('walks to the third of three nodes, announcing each rotation, and stays there', async () => {
    const calls = stubFetch(nodesAnswering([N3], () => ({ status: 200, body: { ok: 3 } })));
    const { request, listener, endpoints, rotations } = setUp([PRIMARY, N2, N3]);

    await expect(settle(request('/api/servers'))).resolves.toEqual({ ok: 3 });

    expect(rotations()).toBe(2);
    expect(listener).toHaveBeenCalledTimes(2);
    expect(endpoints.currentOrigin()).toBe(N3);
    expect(calls.map(({ url }) => url)).toEqual([
      `${PRIMARY}/api/servers`,
      `${N2}/api/health`,
      `${N3}/api/health`,
      `${N3}/api/servers`,
    ]);
    expect(calls[3]?.init.headers).toEqual(calls[0]?.init.headers);

    await request('/api/friends');
    expect(calls.at(-1)?.url).toBe(`${N3}/api/friends`);
  });

  it('raises the first error and ends back at the start when no node answers', async () => {
    const calls = stubFetch((url) =>
      url.startsWith(PRIMARY) ? 'refused' : url.startsWith(N2) ? 'hang' : { status: 503 },
    );
    const { request, listener, endpoints, rotations } = setUp([PRIMARY, N2, N3]);

    const error = await settle(request('/api/servers'));

    expect(error).toMatchObject({ message: 'Failed to fetch', status: undefined });
    expect(rotations()).toBe(3);
    expect(listener).toHaveBeenCalledTimes(3);
    expect(endpoints.currentOrigin()).toBe(PRIMARY);
    expect(calls.map(({ url }) => url)).toEqual([
      `${PRIMARY}/api/servers`,
      `${N2}/api/health`,
      `${N3}/api/health`,
    ]);
  });

  it.each<[string, FakeReply, string, number]>([
    ['a server error', { status: 500, body: {} }, 'Ошибка 500', 500],
    ['a refused token', { status: 401, body: { error: 'Войдите снова' } }, 'Войдите снова', 401],
  ])(
    'raises %s from the healthy node it reached, and stays there',
    async (_case, reply, message, status) => {
      const calls = stubFetch(nodesAnswering([N2, N3], () => reply));
      const { request, endpoints } = setUp([PRIMARY, N2, N3]);

      const error = await settle(request('/api/servers'));

      expect(error).toMatchObject({ message, status });
      expect(endpoints.currentOrigin()).toBe(N2);
      expect(calls.some(({ url }) => url.startsWith(N3))).toBe(false);
    },
  );

  it('goes on past a healthy node whose retry finds no reply', async () => {
    stubFetch((url) => {
      if (url.startsWith(PRIMARY)) return 'refused';
      if (url.endsWith('/api/health')) return { status: 200 };
      return url.startsWith(N2) ? 'refused' : { status: 200, body: { from: 3 } };
    });
    const { request, endpoints } = setUp([PRIMARY, N2, N3]);

    await expect(settle(request('/api/servers'))).resolves.toEqual({ from: 3 });
    expect(endpoints.currentOrigin()).toBe(N3);
  });

  it('treats an error reply that names a network failure as one', async () => {
    stubFetch((url) =>
      url.startsWith(PRIMARY)
        ? { status: 502, body: { error: 'upstream Network unreachable' } }
        : nodesAnswering([N2], () => ({ status: 200, body: { ok: true } }))(url),
    );
    const { request, endpoints } = setUp([PRIMARY, N2]);

    await expect(settle(request('/api/servers'))).resolves.toEqual({ ok: true });
    expect(endpoints.currentOrigin()).toBe(N2);
  });
});

describe('failover with several requests', () => {
  it('walks once for requests failing together, and they all end on the healthy node', async () => {
    const calls = stubFetch(nodesAnswering([N2], (url) => ({ status: 200, body: { url } })));
    const { request, endpoints, rotations } = setUp([PRIMARY, N2, N3]);

    const replies = await settle(
      Promise.all(
        ['/api/friends', '/api/friend-requests', '/api/servers'].map((path) => request(path)),
      ),
    );

    expect(replies).toEqual([
      { url: `${N2}/api/friends` },
      { url: `${N2}/api/friend-requests` },
      { url: `${N2}/api/servers` },
    ]);
    expect(rotations()).toBe(1);
    expect(endpoints.currentOrigin()).toBe(N2);
    expect(calls.filter(({ url }) => url.endsWith('/api/health'))).toHaveLength(1);
  });

  it('lets requests sent by rotation listeners follow the walk instead of walking again', async () => {
    const calls = stubFetch(() => 'refused');
    const { request, endpoints } = setUp([PRIMARY, N2, N3]);
    // As endpoint supervision does: every change reloads lists from the new node. The budget
    // only keeps a regression from running without end.
    let budget = 50;
    endpoints.onEndpointChange(() => {
      if (budget-- > 0) void request('/api/friends').catch(() => undefined);
    });

    const error = await settle(request('/api/servers'));
    await vi.runAllTimersAsync();

    expect(error).toMatchObject({ message: 'Failed to fetch' });
    expect(endpoints.currentOrigin()).toBe(PRIMARY);
    // The walk's three rotations each sent one reload; the two sent to a node the walk then
    // left retried once on the primary, where it ended.
    expect(calls.map(({ url }) => url).sort()).toEqual(
      [
        `${PRIMARY}/api/servers`,
        `${N2}/api/friends`,
        `${N2}/api/health`,
        `${N3}/api/friends`,
        `${N3}/api/health`,
        `${PRIMARY}/api/friends`,
        `${PRIMARY}/api/friends`,
        `${PRIMARY}/api/friends`,
      ].sort(),
    );
  });

  it('retries on the current node when the client moved on while the request was out', async () => {
    const calls = stubFetch((url) =>
      url.startsWith(PRIMARY) ? 'hang' : { status: 200, body: { from: 2 } },
    );
    const { request, endpoints, rotations } = setUp([PRIMARY, N2, N3]);

    const pending = request('/api/servers');
    endpoints.selectNode(N2);

    await expect(settle(pending)).resolves.toEqual({ from: 2 });
    expect(rotations()).toBe(1);
    expect(calls.map(({ url }) => url)).toEqual([`${PRIMARY}/api/servers`, `${N2}/api/servers`]);
  });
});
