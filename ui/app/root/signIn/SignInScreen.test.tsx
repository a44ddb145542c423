import { act, screen, within } from '@testing-library/react';
import { generatedAvatarUrl } from '../../../core/generatedAvatar';
import type { AuthReply } from '../../../core/service/api/accounts';
import { RequestError } from '../../../core/service/requestError';
import type { ServiceApi } from '../../../core/service/serviceApi';
import { renderRoot } from '../rootHarness';
import { preloadMainLayout } from '../mainLayout/mainLayoutCode';

const signedIn: AuthReply = {
  token: 'fresh',
  user: { id: 'u1', nickname: 'Ann', avatar: 'a.png' },
};

/** The sign-in screen of a root without a stored token. */
async function openSignIn(api: Partial<ServiceApi> = {}) {
  const root = renderRoot({ api });
  await screen.findByRole('heading', { name: 'Zephro' });
  const field = (name: string) => screen.getByRole('textbox', { name }) as HTMLInputElement;
  const password = () => screen.getByLabelText('Пароль') as HTMLInputElement;
  const submit = () => within(screen.getByRole('form')).getByRole('button');
  return { ...root, field, password, submit };
}

// The main layout's code is loaded once up front: a busy machine can take seconds to import
// it, and these tests are about which screen shows, not how long the import takes.
beforeAll(() => preloadMainLayout(), 60_000);

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('log-in', () => {
  it('sends the e-mail and password as typed and switches to the main layout', async () => {
    const login = vi.fn(() => Promise.resolve(signedIn));
    const { user, field, password, submit, token, store } = await openSignIn({ login });

    await user.type(field('Email'), ' ann@example.com');
    await user.type(password(), ' secret ');
    await user.click(submit());

    expect(login).toHaveBeenCalledWith('ann@example.com', ' secret ');
    expect(token.set).toHaveBeenCalledWith('fresh');
    expect(
      await screen.findByRole('heading', { name: 'Выбери канал' }, { timeout: 15000 }),
    ).toBeInTheDocument();
    expect(store.getState().currentUser).toMatchObject({ id: 'u1', name: 'Ann' });
  });

  it("shows the service's error text unchanged and keeps what was typed", async () => {
    const login = vi.fn(() => Promise.reject(new RequestError('Неверный email или пароль', 401)));
    const { user, field, password, submit, token } = await openSignIn({ login });

    await user.type(field('Email'), 'ann@example.com');
    await user.type(password(), 'wrong{Enter}');

    expect(await screen.findByRole('alert')).toHaveTextContent('Неверный email или пароль');
    expect(field('Email').value).toBe('ann@example.com');
    expect(password().value).toBe('wrong');
    expect(submit()).toBeEnabled();
    expect(token.set).not.toHaveBeenCalled();
  });

  it.each([
    ['a failure without a message', () => Promise.reject(new RequestError(''))],
    ['a reply without a token', () => Promise.resolve({ user: signedIn.user })],
  ])('falls back to the catalogue text on %s', async (_case, login) => {
    const { user, field, password, submit } = await openSignIn({ login });
    await user.type(field('Email'), 'ann@example.com');
    await user.type(password(), 'pw');
    await user.click(screen.getByRole('button', { name: 'EN' }));

    await user.click(submit());
    expect(await screen.findByRole('alert')).toHaveTextContent('Authentication error');
  });

  it('is busy while the service answers: the button turns into a spinner', async () => {
    let answer: (reply: AuthReply) => void = () => undefined;
    const login = vi.fn(() => new Promise<AuthReply>((resolve) => (answer = resolve)));
    const { user, field, password, submit } = await openSignIn({ login });

    await user.type(field('Email'), 'ann@example.com');
    await user.type(password(), 'pw');
    await user.click(submit());
    expect(submit()).toBeDisabled();
    expect(within(submit()).getByRole('status')).toBeInTheDocument();

    await user.type(password(), '{Enter}');
    expect(login).toHaveBeenCalledTimes(1);
    await act(async () => answer(signedIn));
    expect(
      await screen.findByRole('heading', { name: 'Выбери канал' }, { timeout: 15000 }),
    ).toBeInTheDocument();
  });

  it('refuses to send an address that is not an e-mail address', async () => {
    const login = vi.fn();
    const { user, field, password, submit } = await openSignIn({ login });

    await user.type(field('Email'), 'ann.example.com');
    await user.type(password(), 'pw');
    await user.click(submit());
    expect(login).not.toHaveBeenCalled();
  });
});

describe('registration', () => {
  it('never sends a nickname of spaces: the button stays disabled', async () => {
    const register = vi.fn();
    const { user, field, password, submit } = await openSignIn({ register });
    await user.click(screen.getByRole('tab', { name: 'Регистрация' }));

    await user.type(field('Ник'), '   ');
    await user.type(field('Email'), 'ann@example.com');
    await user.type(password(), 'pw{Enter}');

    expect(submit()).toBeDisabled();
    expect(submit()).toHaveTextContent('Создать аккаунт');
    expect(register).not.toHaveBeenCalled();
  });

  it('sends the trimmed nickname; the typed one names an account the service left unnamed', async () => {
    const register = vi.fn(() => Promise.resolve({ token: 'fresh', user: { id: 'u9' } }));
    const { user, field, password, submit, store } = await openSignIn({ register });
    await user.click(screen.getByRole('tab', { name: 'Регистрация' }));

    await user.type(field('Ник'), '  Зорвель ');
    await user.type(field('Email'), 'z@example.ru');
    await user.type(password(), 'pw');
    await user.click(submit());

    expect(register).toHaveBeenCalledWith('Зорвель', 'z@example.ru', 'pw');
    await screen.findByRole('heading', { name: 'Выбери канал' });
    expect(store.getState().currentUser).toEqual({
      id: 'u9',
      name: 'Зорвель',
      avatar: generatedAvatarUrl('Зорвель'),
      avatarFrame: '',
      banner: '',
    });
  });

  it('keeps the typed values when the mode changes and limits the nickname to 20 characters', async () => {
    const { user, field } = await openSignIn();
    await user.type(field('Email'), 'ann@example.com');
    await user.click(screen.getByRole('tab', { name: 'Регистрация' }));

    expect(field('Email').value).toBe('ann@example.com');
    expect(field('Ник')).toHaveAttribute('maxLength', '20');
    await user.click(screen.getByRole('tab', { name: 'Вход' }));
    expect(screen.queryByRole('textbox', { name: 'Ник' })).not.toBeInTheDocument();
  });
});

describe('language and theme switches', () => {
  it('switch the catalogue texts at once and flip the theme', async () => {
    const { user, store } = await openSignIn();
    await user.click(screen.getByRole('button', { name: 'EN' }));

    expect(screen.getByRole('tab', { name: 'Log in' })).toHaveAttribute('aria-selected', 'true');
    expect(screen.getByText('Encrypted, low-latency communication.')).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'EN' })).toHaveAttribute('aria-pressed', 'true');
    expect(store.getState().language).toBe('en');

    await user.click(screen.getByRole('button', { name: 'Theme' }));
    expect(store.getState().theme).toBe('light');
    await user.click(screen.getByRole('button', { name: 'Theme' }));
    expect(store.getState().theme).toBe('dark');
  });
});
