import { act, render } from '@testing-library/react';
import { AppStoreProvider } from '../../../core/store/storeContext';
import { channel, server } from '../../../core/testing/records';
import { createTestStore } from '../../testing/testStore';
import { MainArea, VIEW_FADE_MS } from './MainArea';

// The views' own loads stay unanswered: these tests are about which view is shown.
const pending = () => new Promise<never>(() => undefined);

function renderArea() {
  const store = createTestStore({
    api: { getMessages: pending, getPinnedMessages: pending, getServerMembers: pending },
  });
  store.setState({
    servers: [server('s1', [channel('general'), channel('random'), channel('lounge', 'voice')])],
    activeServerId: 's1',
    activeRoom: 'general',
  });
  const { container } = render(
    <AppStoreProvider store={store}>
      <MainArea />
    </AppStoreProvider>,
  );
  const view = () => container.querySelector('.main-view') as HTMLElement;
  return { store, view };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('MainArea', () => {
  it('fades the old view out, then mounts a new view for the new room', () => {
    const { store, view } = renderArea();
    const first = view();
    expect(first.dataset.view).toBe('textChannel');

    act(() => store.getState().setActiveRoom('random'));
    expect(view()).toBe(first);
    expect(first).toHaveClass('main-view--leaving');

    act(() => vi.advanceTimersByTime(VIEW_FADE_MS));
    expect(view()).not.toBe(first);
    expect(view()).not.toHaveClass('main-view--leaving');
    expect(view().dataset.view).toBe('textChannel');
  });

  it('keeps the view when the selection comes back before the fade ends', () => {
    const { store, view } = renderArea();
    const first = view();

    act(() => store.getState().setActiveRoom('lounge'));
    act(() => store.getState().setActiveRoom('general'));
    act(() => vi.advanceTimersByTime(VIEW_FADE_MS));
    expect(view()).toBe(first);
    expect(first).not.toHaveClass('main-view--leaving');
  });

  it('shows the hint to pick a channel while a server is active without a room', () => {
    const { store, view } = renderArea();
    act(() => store.getState().setActiveServer('s1'));
    act(() => vi.advanceTimersByTime(VIEW_FADE_MS));

    expect(view()).toHaveTextContent('Выбери каналНажми на любой канал в боковом меню');
  });
});
