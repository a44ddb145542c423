import { installFakeHost, removeFakeHost } from '../testing/fakeHost';
import { scheduleShortcutRepair, SHORTCUT_REPAIR_DELAY_MS } from './shortcutRepair';

beforeEach(() => vi.useFakeTimers());

afterEach(() => {
  removeFakeHost();
  vi.useRealTimers();
});

describe('the desktop shortcut repair', () => {
  it('asks the host once, three seconds after start', () => {
    const host = installFakeHost(() => Promise.resolve(false));
    scheduleShortcutRepair();
    vi.advanceTimersByTime(SHORTCUT_REPAIR_DELAY_MS - 1);
    expect(host.invoke).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(host.invoke.mock.calls).toEqual([['fix_desktop_shortcut_icon']]);
    vi.advanceTimersByTime(60_000);
    expect(host.invoke).toHaveBeenCalledOnce();
  });

  it('is not made when the root goes away first, nor outside the host', () => {
    const cancelOutside = scheduleShortcutRepair();
    expect(vi.getTimerCount()).toBe(0);
    cancelOutside();

    const host = installFakeHost();
    const cancel = scheduleShortcutRepair();
    vi.advanceTimersByTime(SHORTCUT_REPAIR_DELAY_MS - 1);
    cancel();
    vi.advanceTimersByTime(SHORTCUT_REPAIR_DELAY_MS);
    expect(host.invoke).not.toHaveBeenCalled();
  });
});
