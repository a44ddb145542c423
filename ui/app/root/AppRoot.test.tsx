import { act, fireEvent, screen } from '@testing-library/react';
import { RequestError } from '../../core/service/requestError';
import { preloadMainLayout } from './mainLayout/mainLayoutCode';
import { renderRoot } from './rootHarness';

const account = { id: 'u1', nickname: 'Ann', avatar: 'https://cdn.example/ann.png' };

// The main layout's code is loaded once up front: a busy machine can take seconds to import
// it, and these tests are about which screen shows, not how long the import takes.
beforeAll(() => preloadMainLayout(), 60_000);

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('choice of screen', () => {
  it('shows the loading screen, then the sign-in screen without asking the service', async () => {
    const me = vi.fn();
    renderRoot({ storedToken: null, api: { me } });

    expect(screen.getByRole('status', { name: 'Загрузка' })).toBeInTheDocument();
    expect(await screen.findByRole('heading', { name: 'Zephro' })).toBeInTheDocument();
    expect(screen.queryByRole('status', { name: 'Загрузка' })).not.toBeInTheDocument();
    expect(me).not.toHaveBeenCalled();
  });

  it('draws the sign-in screen at once for a profile known to hold no sign-in', async () => {
    const me = vi.fn();
    const { token } = renderRoot({ hint: 'no', api: { me } });

    expect(screen.getByRole('heading', { name: 'Zephro' })).toBeInTheDocument();
    expect(screen.queryByRole('status', { name: 'Загрузка' })).not.toBeInTheDocument();
    // The check still runs, and finds nothing to ask the service about.
    await vi.waitFor(() => expect(token.load).toHaveBeenCalled());
    expect(me).not.toHaveBeenCalled();
  });

  it('restores a stored sign-in into the main layout and loads the servers', async () => {
    renderRoot({ storedToken: 't0ken', api: { me: () => Promise.resolve({ user: account }) } });

    expect(
      await screen.findByRole('heading', { name: 'Выбери канал' }, { timeout: 15000 }),
    ).toBeInTheDocument();
    expect(screen.getByText('Нажми на любой канал в боковом меню')).toBeInTheDocument();
    expect(screen.getByRole('navigation', { name: 'Серверы' })).toBeInTheDocument();
    expect(screen.getByRole('complementary', { name: 'Участники' })).toBeInTheDocument();
  });

  it('goes back to the sign-in screen when the service refuses the stored token', async () => {
    const { token } = renderRoot({
      storedToken: 't0ken',
      api: { me: () => Promise.reject(new RequestError('Недействительный токен', 401)) },
    });

    expect(await screen.findByRole('heading', { name: 'Zephro' })).toBeInTheDocument();
    expect(token.set).toHaveBeenCalledWith(null);
  });

  it('returns to the sign-in screen when the user is cleared', async () => {
    const { store } = renderRoot({
      storedToken: 't0ken',
      api: { me: () => Promise.resolve({ user: account }) },
    });
    await screen.findByRole('heading', { name: 'Выбери канал' }, { timeout: 15000 });

    act(() => store.getState().setCurrentUser(null));
    expect(screen.getByRole('heading', { name: 'Zephro' })).toBeInTheDocument();
  });
});

describe('window-wide duties', () => {
  it('puts the theme on the document root and follows its changes', async () => {
    const { store } = renderRoot();
    expect(document.documentElement.dataset.theme).toBe('dark');

    act(() => store.getState().setTheme('light'));
    expect(document.documentElement.dataset.theme).toBe('light');
    await screen.findByRole('heading', { name: 'Zephro' });
  });

  it("suppresses the web view's own context menu", async () => {
    renderRoot();
    expect(fireEvent.contextMenu(document.body)).toBe(false);
    await screen.findByRole('heading', { name: 'Zephro' });
  });

  it('shows toasts by type, newest last, and dismisses one on a click', async () => {
    const { store, user } = renderRoot();
    act(() => {
      store.getState().pushToast({ text: 'Готово', type: 'success' });
      store.getState().pushToast({ text: 'Не удалось', type: 'error' });
    });

    const toasts = screen.getAllByRole('button', { name: /Готово|Не удалось/ });
    expect(toasts.map((toast) => [toast.textContent, toast.className])).toEqual([
      ['Готово', 'toast toast--success'],
      ['Не удалось', 'toast toast--error'],
    ]);
    await user.click(screen.getByRole('button', { name: 'Готово' }));
    expect(screen.queryByText('Готово')).not.toBeInTheDocument();
    expect(screen.getByText('Не удалось')).toBeInTheDocument();
  });
});
