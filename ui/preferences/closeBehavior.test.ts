import { installFakeHost, removeFakeHost } from '../core/testing/fakeHost';
import { createTestStore } from '../app/testing/testStore';
import { pushCloseBehaviorToHost } from './closeBehavior';

afterEach(() => {
  removeFakeHost();
  vi.restoreAllMocks();
});

it('stores the preference in a plain browser without calling any host', () => {
  const store = createTestStore();

  store.getState().setCloseBehavior('exit');

  expect(store.getState().closeBehavior).toBe('exit');
});

it('stores the preference and hands it to the host, ignoring a refusal', async () => {
  const host = installFakeHost(() => Promise.reject(new Error('refused')));
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  const store = createTestStore();

  store.getState().setCloseBehavior('exit');
  await Promise.resolve();

  expect(store.getState().closeBehavior).toBe('exit');
  expect(host.invoke).toHaveBeenCalledExactlyOnceWith('set_close_behavior', { behavior: 'exit' });
});

it('pushes the stored preference to the host at start', async () => {
  const host = installFakeHost();
  const store = createTestStore();
  store.setState({ closeBehavior: 'exit' });

  await pushCloseBehaviorToHost(store);

  expect(host.invoke).toHaveBeenCalledExactlyOnceWith('set_close_behavior', { behavior: 'exit' });
});
