// @vitest-environment node
import { stubFetch, type FakeReply } from '../testing/fakeFetch';
import { ServiceEndpoints } from './endpoints';
import { NODE_SWITCH_NOTICE, startEndpointSupervision } from './supervision';

const PRIMARY = 'https://n1.example';
const BACKUP = 'https://n2.example';

function fakeStore() {
  return {
    pushToast: vi.fn(),
    refreshFriends: vi.fn(() => Promise.resolve()),
    refreshServers: vi.fn(() => Promise.resolve()),
  };
}

let stop: (() => void) | undefined;

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  stop?.();
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

it('fetches the node list once at start and refreshes the lists when it changes', async () => {
  const calls = stubFetch(() => ({ status: 200, body: { nodes: [{ url: BACKUP }] } }));
  const endpoints = new ServiceEndpoints(PRIMARY);
  const store = fakeStore();

  stop = startEndpointSupervision(endpoints, store);
  await vi.advanceTimersByTimeAsync(0);

  expect(calls.map(({ url }) => url)).toEqual([`${PRIMARY}/api/nodes`]);
  expect(endpoints.nodeList()).toEqual([PRIMARY, BACKUP]);
  expect(store.refreshFriends).toHaveBeenCalledOnce();
  expect(store.refreshServers).toHaveBeenCalledOnce();
  expect(store.pushToast).not.toHaveBeenCalled();
});

it('switches away from a dead node every 20 s with a notice and a refresh', async () => {
  let primaryUp = true;
  const calls = stubFetch((url): FakeReply => {
    if (url.endsWith('/api/nodes')) return { status: 200, body: { nodes: [{ url: BACKUP }] } };
    return url.startsWith(PRIMARY) && !primaryUp ? 'refused' : { status: 200 };
  });
  const endpoints = new ServiceEndpoints(PRIMARY);
  const store = fakeStore();
  stop = startEndpointSupervision(endpoints, store);
  await vi.advanceTimersByTimeAsync(0);
  store.refreshServers.mockClear();

  await vi.advanceTimersByTimeAsync(20000);
  expect(calls.at(-1)?.url).toBe(`${PRIMARY}/api/health`);
  expect(store.pushToast).not.toHaveBeenCalled();

  primaryUp = false;
  await vi.advanceTimersByTimeAsync(20000);

  expect(endpoints.currentOrigin()).toBe(BACKUP);
  expect(store.pushToast).toHaveBeenCalledExactlyOnceWith({
    text: NODE_SWITCH_NOTICE,
    type: 'info',
  });
  // once for the change of node, once for the switch found by the check
  expect(store.refreshServers).toHaveBeenCalledTimes(2);
});

it('never runs two checks at once', async () => {
  const calls = stubFetch((url) => (url.endsWith('/api/health') ? 'hang' : { status: 404 }));
  const endpoints = new ServiceEndpoints(PRIMARY);
  endpoints.setNodeList(Array.from({ length: 9 }, (_, i) => `https://n${i + 2}.example`));
  stop = startEndpointSupervision(endpoints, fakeStore());

  // ten nodes at 3 s each: the first check is still running at the next two ticks
  await vi.advanceTimersByTimeAsync(20000 + 3000 * 10 - 1);
  const probes = calls.filter(({ url }) => url.endsWith('/api/health'));

  expect(probes).toHaveLength(10);
});

it('does nothing more once stopped', async () => {
  const calls = stubFetch(() => ({ status: 200, body: {} }));
  const endpoints = new ServiceEndpoints(PRIMARY);
  const store = fakeStore();
  startEndpointSupervision(endpoints, store)();

  await vi.advanceTimersByTimeAsync(60000);
  endpoints.setNodeList([BACKUP]);

  expect(calls).toHaveLength(1);
  expect(store.refreshServers).not.toHaveBeenCalled();
});
