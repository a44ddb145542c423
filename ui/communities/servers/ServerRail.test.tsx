import { fireEvent, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import type { ServiceApi } from '../../core/service/serviceApi';
import type { AppState } from '../../core/store/state';
import { AppStoreProvider } from '../../core/store/storeContext';
import { channel, message, server, wireServer } from '../../core/testing/records';
import { createTestStore } from '../../app/testing/testStore';
import { ServerRail } from './ServerRail';
import { groupByRoom } from '../../core/store/roomMessages';

function renderRail(state: Partial<AppState>, api: Partial<ServiceApi> = {}) {
  const store = createTestStore({ api });
  store.setState(state);
  render(
    <AppStoreProvider store={store}>
      <ServerRail />
    </AppStoreProvider>,
  );
  return { store, user: userEvent.setup() };
}

const unreadIn = (roomId: string, count: number) =>
  Array.from({ length: count }, (_, i) => message(`${roomId}-${i}`, roomId, { timestamp: 10 + i }));

const tile = (name: string | RegExp) => screen.getByRole('button', { name });

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});
afterEach(() => {
  vi.restoreAllMocks();
});

describe('ServerRail', () => {
  it('badges servers with unread messages, except the open one, whose tooltip still counts', () => {
    renderRail({
      servers: [
        server('Открытый', [channel('a')]),
        server('Шумный', [channel('b'), channel('v', 'voice')]),
        server('Тихий', [channel('c')]),
      ],
      activeServerId: 'Открытый',
      messagesByRoom: groupByRoom([...unreadIn('a', 3), ...unreadIn('b', 12), ...unreadIn('c', 1)]),
      lastRead: { c: 100 },
      globalVoiceStates: { u7: { roomId: 'v', name: 'Ян', avatar: '', frame: '' } },
    });

    expect(tile('Открытый — 3 непрочитанных')).not.toHaveTextContent('3');
    const noisy = tile('Шумный — 12 непрочитанных — есть голосовые');
    expect(noisy).toHaveTextContent('9+');
    expect(within(noisy).getByRole('img', { name: 'Кто-то в голосовом чате' })).toBeVisible();
    expect(tile('Тихий')).not.toHaveTextContent(/\d/);
  });

  it('opens a server from its tile and the friends area from its button', async () => {
    const { store, user } = renderRail({ servers: [server('s1'), server('s2')] });

    await user.click(tile('s2'));
    expect(store.getState().activeServerId).toBe('s2');
    expect(tile('s2')).toHaveAttribute('aria-current', 'page');

    await user.click(tile('Друзья'));
    expect(store.getState().activeServerId).toBeNull();
    expect(tile('Друзья')).toHaveAttribute('aria-current', 'page');
  });

  it('falls back to the initials when an icon picture fails to load', () => {
    renderRail({ servers: [{ ...server('клуб'), icon: 'https://x.example/i.png' }] });

    fireEvent.error(tile('клуб').querySelector('img') as HTMLImageElement);

    expect(tile('клуб')).toHaveTextContent('КЛ');
    expect(tile('клуб').querySelector('img')).toBeNull();
  });
});

describe('the create-server dialog', () => {
  const openDialog = async (user: ReturnType<typeof userEvent.setup>) => {
    await user.click(tile('Создать сервер'));
    return screen.getByRole('dialog', { name: 'Создать сервер' });
  };

  it('creates a server with the trimmed name on Enter and opens it', async () => {
    const createServer = vi.fn(() => Promise.resolve({ server: wireServer('new') }));
    const { store, user } = renderRail(
      { servers: [server('s1')], activeServerId: 's1' },
      {
        createServer,
      },
    );
    const dialog = await openDialog(user);
    expect(dialog).toHaveTextContent('Автоматически создаётся текстовый и голосовой канал');
    const create = within(dialog).getByRole('button', { name: 'Создать' });
    const field = within(dialog).getByPlaceholderText('Название сервера...');

    expect(field).toHaveFocus();
    expect(create).toBeDisabled();
    await user.type(field, '   ');
    expect(create).toBeDisabled();
    await user.type(field, ' Клуб {Enter}');

    expect(createServer).toHaveBeenCalledExactlyOnceWith('Клуб', undefined);
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(store.getState().activeServerId).toBe('new');
  });

  it('stays open with the name kept when the server could not be created', async () => {
    const { user } = renderRail({}, { createServer: () => Promise.reject(new Error('down')) });
    const dialog = await openDialog(user);
    const field = within(dialog).getByPlaceholderText('Название сервера...');

    await user.type(field, 'Клуб');
    await user.click(within(dialog).getByRole('button', { name: 'Создать' }));

    expect(await within(dialog).findByRole('alert')).toHaveTextContent('Не удалось создать сервер');
    expect(field).toHaveValue('Клуб');
  });

  it.each([
    [
      'the cancel button',
      (user: ReturnType<typeof userEvent.setup>) =>
        user.click(screen.getByRole('button', { name: 'Отмена' })),
    ],
    ['Escape', (user: ReturnType<typeof userEvent.setup>) => user.keyboard('{Escape}')],
  ])('closes without creating on %s', async (_case, close) => {
    const createServer = vi.fn();
    const { user } = renderRail({}, { createServer });
    await openDialog(user);

    await close(user);

    expect(screen.queryByRole('dialog')).toBeNull();
    expect(createServer).not.toHaveBeenCalled();
    expect(tile('Создать сервер')).toHaveFocus();
  });
});
