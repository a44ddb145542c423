import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { createTestStore } from '../../app/testing/testStore';
import type { ServiceApi } from '../../core/service/serviceApi';
import { AppStoreProvider } from '../../core/store/storeContext';
import { installFakeHost, removeFakeHost } from '../../core/testing/fakeHost';
import { SettingsDialog } from './SettingsDialog';

const me = { id: 'u1', name: 'Аня', avatar: '', avatarFrame: '', banner: '' };

/** The microphone the platform offers: granted, one input without a name. */
function stubMediaDevices(getUserMedia: () => Promise<MediaStream>) {
  Object.defineProperty(navigator, 'mediaDevices', {
    configurable: true,
    value: {
      getUserMedia,
      enumerateDevices: () =>
        Promise.resolve([{ deviceId: 'abcdef1234', kind: 'audioinput', label: '' }]),
    },
  });
}

/** A saved profile reloads the friends list. */
const friendLists: Partial<ServiceApi> = {
  getFriends: () => Promise.resolve({ friends: [] }),
  getFriendRequests: () => Promise.resolve({ requests: [] }),
};

function renderDialog(api: Partial<ServiceApi> = {}) {
  const store = createTestStore({ api: { ...friendLists, ...api } });
  store.setState({ currentUser: me });
  const onClose = vi.fn();
  const onCheckForUpdates = vi.fn();
  render(
    <AppStoreProvider store={store}>
      <SettingsDialog onClose={onClose} onCheckForUpdates={onCheckForUpdates} />
    </AppStoreProvider>,
  );
  return { store, onClose, onCheckForUpdates, user: userEvent.setup() };
}

const toastTexts = (store: ReturnType<typeof createTestStore>) =>
  store.getState().toasts.map((toast) => toast.text);

beforeEach(() => stubMediaDevices(() => Promise.resolve({ getTracks: () => [] } as never)));
afterEach(() => {
  removeFakeHost();
  vi.restoreAllMocks();
});

it('opens on the sound tab with the devices listed, an unnamed microphone by its id', async () => {
  renderDialog();

  expect(screen.getByRole('tab', { name: 'Звук' })).toHaveAttribute('aria-selected', 'true');
  const microphones = screen.getByRole('combobox', { name: 'Микрофон (вход)' });
  expect(await within(microphones).findByRole('option', { name: 'Микрофон (abcdef12)' }));
  expect(within(microphones).getAllByRole('option')[0]).toHaveTextContent('Системный по умолчанию');
});

it('stores every sound change at once, the default entry as no device', async () => {
  const { store, user } = renderDialog();
  const microphones = screen.getByRole('combobox', { name: 'Микрофон (вход)' });
  await within(microphones).findByRole('option', { name: 'Микрофон (abcdef12)' });

  await user.selectOptions(microphones, 'abcdef1234');
  expect(store.getState().audioSettings.inputDeviceId).toBe('abcdef1234');
  await user.selectOptions(microphones, '');
  expect(store.getState().audioSettings.inputDeviceId).toBeNull();

  await user.click(screen.getByRole('switch', { name: 'Шумодав' }));
  expect(store.getState().audioSettings.noiseSuppression).toBe(false);
  expect(screen.getByText('100%')).toBeInTheDocument();
});

it('offers only the default entries when microphone access is refused', async () => {
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  stubMediaDevices(() => Promise.reject(new DOMException('denied', 'NotAllowedError')));
  renderDialog();

  await vi.waitFor(() => expect(console.warn).toHaveBeenCalled());
  for (const name of ['Микрофон (вход)', 'Динамики / наушники (выход)']) {
    const options = within(screen.getByRole('combobox', { name })).getAllByRole('option');
    expect(options.map((option) => option.textContent)).toEqual(['Системный по умолчанию']);
  }
});

describe('the nickname', () => {
  async function typeNickname(text: string, api: Partial<ServiceApi> = {}) {
    const view = renderDialog(api);
    await view.user.click(screen.getByRole('tab', { name: 'Аккаунт' }));
    const field = screen.getByRole('textbox', { name: 'Ник' });
    await view.user.clear(field);
    if (text) await view.user.type(field, text);
    return view;
  }

  it('of one letter is refused with a toast and nothing is sent', async () => {
    const updateUserProfile = vi.fn();
    const { store, user } = await typeNickname('Я', { updateUserProfile });

    await user.click(screen.getByRole('button', { name: 'Сохранить' }));

    expect(toastTexts(store)).toEqual(['Ник должен быть от 2 до 24 символов']);
    expect(updateUserProfile).not.toHaveBeenCalled();
  });

  it('is saved trimmed, with a spinner while the service works', async () => {
    let answer: (reply: object) => void = () => undefined;
    const updateUserProfile = vi.fn(() => new Promise<object>((resolve) => (answer = resolve)));
    const { store } = await typeNickname('  Вера  {Enter}', { updateUserProfile });

    expect(updateUserProfile).toHaveBeenCalledExactlyOnceWith('u1', { nickname: 'Вера' });
    // On the nickname button and over the banner.
    expect(screen.getAllByRole('status', { name: 'Сохранение' })).toHaveLength(2);
    expect(
      screen.getByRole('button', { name: 'Сбросить аватарку (сгенерировать)' }),
    ).toBeDisabled();

    answer({ user: { id: 'u1', nickname: 'Вера' } });
    await vi.waitFor(() => expect(toastTexts(store)).toContain('Ник обновлён'));
    // Once saved, the name in the field is the current one.
    expect(await screen.findByRole('button', { name: 'Сохранить' })).toBeDisabled();
  });

  it('equal to the current name leaves the button disabled and Enter does nothing', async () => {
    const updateUserProfile = vi.fn();
    const { store, user } = await typeNickname(' Аня ');

    expect(screen.getByRole('button', { name: 'Сохранить' })).toBeDisabled();
    await user.type(screen.getByRole('textbox', { name: 'Ник' }), '{Enter}');
    expect(updateUserProfile).not.toHaveBeenCalled();
    expect(toastTexts(store)).toEqual([]);
  });
});

it('applies a frame, then marks it as the current one', async () => {
  const updateUserProfile = vi.fn(() =>
    Promise.resolve({ user: { id: 'u1', nickname: 'Аня', avatarFrame: 'gold' } }),
  );
  const { store, user } = renderDialog({ updateUserProfile });
  await user.click(screen.getByRole('tab', { name: 'Аккаунт' }));
  const frames = screen.getByRole('radiogroup', { name: 'Рамка аватарки' });
  expect(within(frames).getAllByRole('radio')).toHaveLength(10);

  await user.click(within(frames).getByRole('radio', { name: /Золото/ }));

  expect(updateUserProfile).toHaveBeenCalledWith('u1', { avatarFrame: 'gold' });
  await vi.waitFor(() => expect(toastTexts(store)).toContain('Рамка применена'));
  expect(within(frames).getByRole('radio', { name: /Золото/ })).toHaveAttribute(
    'aria-checked',
    'true',
  );
  expect(screen.getByRole('button', { name: 'Сбросить' })).toBeDisabled();
});

it('signs out and closes', async () => {
  const logout = vi.fn(() => Promise.resolve({}));
  const { store, onClose, user } = renderDialog({ logout });
  await user.click(screen.getByRole('tab', { name: 'Аккаунт' }));

  await user.click(screen.getByRole('button', { name: 'Выйти' }));

  expect(logout).toHaveBeenCalledOnce();
  expect(store.getState().currentUser).toBeNull();
  expect(onClose).toHaveBeenCalledOnce();
});

it('shows the host version and opens the update dialog', async () => {
  installFakeHost((command) => Promise.resolve(command === 'get_app_version' ? '0.7.22' : null));
  const { onCheckForUpdates, user } = renderDialog();
  await user.click(screen.getByRole('tab', { name: 'Аккаунт' }));

  expect(await screen.findByText('v0.7.22 · автоматически обновляется')).toBeInTheDocument();
  await user.click(screen.getByRole('button', { name: 'Проверить' }));
  expect(onCheckForUpdates).toHaveBeenCalledOnce();
});

it('shows no version outside the host', async () => {
  const { user } = renderDialog();
  await user.click(screen.getByRole('tab', { name: 'Аккаунт' }));
  expect(screen.getByText('… · автоматически обновляется')).toBeInTheDocument();
});

it('hands the close choice to the host and switches the theme', async () => {
  const host = installFakeHost();
  const { store, user } = renderDialog();
  await user.click(screen.getByRole('tab', { name: 'Интерфейс' }));

  await user.click(screen.getByRole('radio', { name: /Выходить из приложения/ }));
  await user.click(screen.getByRole('radio', { name: /Светлая/ }));

  expect(store.getState()).toMatchObject({ closeBehavior: 'exit', theme: 'light' });
  expect(host.invoke).toHaveBeenCalledWith('set_close_behavior', { behavior: 'exit' });
  expect(screen.getByRole('radio', { name: /Светлая/ })).toHaveTextContent('✓ Сейчас так');
});
