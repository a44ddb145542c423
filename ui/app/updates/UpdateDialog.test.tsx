import { act, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { installFakeHost, removeFakeHost, type FakeHost } from '../../core/testing/fakeHost';
import { UpdateCenter } from './UpdateCenter';
import { UpdateDialog } from './UpdateDialog';
import { closeUpdateDialog, openUpdateDialog } from './updateDialogState';

const release = { version: '0.7.23', notes: 'Быстрее\nНадёжнее', pub_date: '2025-03-01T12:00:00Z' };

interface HostAnswers {
  release?: typeof release | null;
  version?: () => Promise<string>;
  install?: (host: FakeHost) => Promise<null>;
  restart?: () => Promise<null>;
}

function fakeHost({ release: offered = release, version, install, restart }: HostAnswers = {}) {
  const host: FakeHost = installFakeHost((command) => {
    switch (command) {
      case 'get_app_version':
        return version ? version() : Promise.resolve('0.7.22');
      case 'check_for_update':
        return Promise.resolve(offered);
      case 'install_update':
        return install ? install(host) : Promise.resolve(null);
      case 'restart_app':
        return restart ? restart() : Promise.resolve(null);
      default:
        return Promise.resolve(null);
    }
  });
  return host;
}

afterEach(() => {
  removeFakeHost();
  sessionStorage.clear();
  act(() => closeUpdateDialog());
});

it('offers the update, shows the download, and restarts 900 ms after the install', async () => {
  let finishInstall: () => void = () => undefined;
  const host = fakeHost({
    install: (channel) =>
      new Promise((resolve) => {
        channel.emit('zephro-update-download', { event: 'Started', contentLength: 400 });
        channel.emit('zephro-update-download', { event: 'Progress', chunkLength: 150 });
        finishInstall = () => resolve(null);
      }),
  });
  render(<UpdateDialog onClose={vi.fn()} />);

  expect(screen.getByText('Проверяем наличие обновлений…')).toBeInTheDocument();
  expect(await screen.findByText('Доступна новая версия v0.7.23')).toBeInTheDocument();
  expect(screen.getByText('Текущая версия: v0.7.22')).toBeInTheDocument();
  expect(screen.getByText(/Быстрее\s+Надёжнее/)).toBeInTheDocument();

  await userEvent.click(screen.getByRole('button', { name: 'Обновить сейчас' }));
  expect(await screen.findByText('38%')).toBeInTheDocument();
  expect(screen.getByRole('progressbar')).toHaveAttribute('aria-valuenow', '38');

  act(() => finishInstall());
  expect(await screen.findByText('Обновление установлено, перезапускаем…')).toBeInTheDocument();
  expect(host.invoke).not.toHaveBeenCalledWith('restart_app', undefined);
  await waitFor(() => expect(host.invoke).toHaveBeenCalledWith('restart_app'), { timeout: 2000 });
});

it('reloads the page when the restart request fails', async () => {
  fakeHost({ restart: () => Promise.reject(new Error('no executable')) });
  const reloadPage = vi.fn();
  render(<UpdateDialog onClose={vi.fn()} reloadPage={reloadPage} />);

  await userEvent.click(await screen.findByRole('button', { name: 'Обновить сейчас' }));
  await waitFor(() => expect(reloadPage).toHaveBeenCalledOnce(), { timeout: 2000 });
});

it.each([
  [
    "the host's reason",
    () => Promise.reject(new Error('Подпись обновления не прошла проверку')),
    'Подпись обновления не прошла проверку',
  ],
  [
    'the fixed text for a reason-less failure',
    () => Promise.reject(new Error('')),
    'Не удалось загрузить обновление',
  ],
])('shows %s and offers the update again', async (_case, install, text) => {
  fakeHost({ install });
  render(<UpdateDialog onClose={vi.fn()} />);

  await userEvent.click(await screen.findByRole('button', { name: 'Обновить сейчас' }));
  expect(await screen.findByRole('alert')).toHaveTextContent(text);
  expect(screen.getByRole('button', { name: 'Обновить сейчас' })).toBeInTheDocument();
});

it.each([
  ['the running version offered', { release: null }, 'v0.7.22'],
  [
    'the version unreadable',
    { release: null, version: () => Promise.reject(new Error('x')) },
    null,
  ],
])('says there is nothing newer with %s', async (_case, answers, versionLine) => {
  fakeHost(answers);
  const onClose = vi.fn();
  render(<UpdateDialog onClose={onClose} />);

  expect(await screen.findByText('У вас установлена последняя версия')).toBeInTheDocument();
  if (versionLine) expect(screen.getByText(versionLine)).toBeInTheDocument();
  else expect(screen.queryByText(/^v/)).not.toBeInTheDocument();
  await userEvent.click(screen.getByRole('button', { name: 'Ок' }));
  expect(onClose).toHaveBeenCalled();
});

it('shows the unknown current version as "?"', async () => {
  fakeHost({ version: () => Promise.reject(new Error('x')) });
  render(<UpdateDialog onClose={vi.fn()} />);
  expect(await screen.findByText('Текущая версия: v?')).toBeInTheDocument();
});

it('says "none" outside the host', async () => {
  render(<UpdateDialog onClose={vi.fn()} />);
  expect(await screen.findByText('У вас установлена последняя версия')).toBeInTheDocument();
});

describe('with the automatic checks', () => {
  beforeEach(() => vi.useFakeTimers({ shouldAdvanceTime: true }));
  afterEach(() => vi.useRealTimers());

  async function focusWindow() {
    await act(async () => {
      window.dispatchEvent(new Event('focus'));
      await vi.advanceTimersByTimeAsync(0);
    });
  }

  it('"Позже" silences them, while the settings check still opens the dialog', async () => {
    fakeHost();
    render(<UpdateCenter />);
    await act(() => vi.advanceTimersByTimeAsync(4_000));
    const later = await screen.findByRole('button', { name: 'Позже' });
    await userEvent.click(later);
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();

    await focusWindow();
    await act(() => vi.advanceTimersByTimeAsync(60_000));
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();

    act(() => openUpdateDialog());
    expect(await screen.findByText('Доступна новая версия v0.7.23')).toBeInTheDocument();
  });

  it('the close button closes the dialog until the next check', async () => {
    fakeHost();
    render(<UpdateCenter />);
    window.dispatchEvent(new Event('focus'));
    await userEvent.click(await screen.findByRole('button', { name: 'Закрыть' }));
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();

    await focusWindow();
    expect(await screen.findByRole('dialog', { name: 'Обновление' })).toBeInTheDocument();
  });
});
