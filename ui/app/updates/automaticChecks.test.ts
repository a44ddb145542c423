import { installFakeHost, removeFakeHost } from '../../core/testing/fakeHost';
import { startAutomaticUpdateChecks } from './automaticChecks';
import { dismissUpdatesForSession } from './dismissal';

const update = { version: '0.7.23', date: '2025-03-01T12:00:00Z' };

beforeEach(() => {
  vi.useFakeTimers();
  sessionStorage.clear();
});

afterEach(() => {
  vi.useRealTimers();
  removeFakeHost();
});

function start({ offered = true } = {}) {
  const check = vi.fn(() => Promise.resolve(offered ? update : undefined));
  const open = vi.fn();
  const stop = startAutomaticUpdateChecks(open, check);
  return { check, open, stop };
}

it('checks 4 s after the start, then every 60 s, and at every window focus', async () => {
  installFakeHost();
  const { check, open, stop } = start();

  await vi.advanceTimersByTimeAsync(3_999);
  expect(check).not.toHaveBeenCalled();
  await vi.advanceTimersByTimeAsync(1);
  expect(check).toHaveBeenCalledTimes(1);
  await vi.advanceTimersByTimeAsync(56_000);
  expect(check).toHaveBeenCalledTimes(2);
  window.dispatchEvent(new Event('focus'));
  await vi.advanceTimersByTimeAsync(0);
  expect(check).toHaveBeenCalledTimes(3);
  expect(open).toHaveBeenCalledTimes(3);

  stop();
  window.dispatchEvent(new Event('focus'));
  await vi.advanceTimersByTimeAsync(120_000);
  expect(check).toHaveBeenCalledTimes(3);
});

it('opens nothing when there is no update', async () => {
  installFakeHost();
  const { check, open } = start({ offered: false });
  await vi.advanceTimersByTimeAsync(4_000);
  expect(check).toHaveBeenCalled();
  expect(open).not.toHaveBeenCalled();
});

it('stays silent after "Позже", even when it comes while a check runs', async () => {
  installFakeHost();
  const { check, open } = start();
  dismissUpdatesForSession();
  window.dispatchEvent(new Event('focus'));
  await vi.advanceTimersByTimeAsync(61_000);
  expect(check).not.toHaveBeenCalled();

  sessionStorage.clear();
  let answer: (value: typeof update) => void = () => undefined;
  check.mockImplementationOnce(() => new Promise((resolve) => (answer = resolve)));
  window.dispatchEvent(new Event('focus'));
  dismissUpdatesForSession();
  answer(update);
  await vi.advanceTimersByTimeAsync(0);
  expect(open).not.toHaveBeenCalled();
});

it('does nothing outside the host', async () => {
  const { check } = start();
  window.dispatchEvent(new Event('focus'));
  await vi.advanceTimersByTimeAsync(120_000);
  expect(check).not.toHaveBeenCalled();
});
