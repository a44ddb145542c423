// @vitest-environment node
import { createTestStore } from '../../../app/testing/testStore';

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

it('shows the last four of five toasts and removes each five seconds after it came', () => {
  const store = createTestStore();
  const texts = () => store.getState().toasts.map(({ text }) => text);

  for (const text of ['1', '2', '3', '4', '5']) {
    store.getState().pushToast({ text, type: 'success' });
    vi.advanceTimersByTime(1000);
  }
  expect(texts()).toEqual(['2', '3', '4', '5']);

  // toast 2 came at 1000 ms; it is now 5000 ms
  vi.advanceTimersByTime(999);
  expect(texts()).toEqual(['2', '3', '4', '5']);
  vi.advanceTimersByTime(1);
  expect(texts()).toEqual(['3', '4', '5']);
  vi.advanceTimersByTime(2000);
  expect(texts()).toEqual(['5']);
  vi.advanceTimersByTime(1000);
  expect(texts()).toEqual([]);
});

it('shows an info toast unless told otherwise and can be dismissed early', () => {
  const store = createTestStore();

  store.getState().pushToast({ text: 'Готово' });
  const [toast] = store.getState().toasts;
  expect(toast).toMatchObject({ text: 'Готово', type: 'info' });

  store.getState().dismissToast(toast?.id ?? 0);
  const afterDismiss = store.getState();
  vi.advanceTimersByTime(5000);

  expect(afterDismiss.toasts).toEqual([]);
  expect(store.getState()).toBe(afterDismiss);
});
