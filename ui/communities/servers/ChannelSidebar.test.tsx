import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import type { ServiceApi } from '../../core/service/serviceApi';
import type { ChannelRecord, ServerRank } from '../../core/store/records';
import type { AppState } from '../../core/store/state';
import { AppStoreProvider } from '../../core/store/storeContext';
import { channel, message, server } from '../../core/testing/records';
import { createTestStore } from '../../app/testing/testStore';
import { ChannelSidebar } from './ChannelSidebar';
import { groupByRoom } from '../../core/store/roomMessages';

const me = { id: 'u1', name: 'Ann', avatar: '', avatarFrame: '', banner: '' };

function guild(myRole: ServerRank, channels: ChannelRecord[] = []) {
  return {
    ...server('s1', [channel('general'), channel('lounge', 'voice'), ...channels]),
    name: 'Клуб',
    myRole,
  };
}

function renderSidebar(state: Partial<AppState>, api: Partial<ServiceApi> = {}) {
  const store = createTestStore({ api });
  store.setState({ currentUser: me, activeServerId: 's1', ...state });
  render(
    <AppStoreProvider store={store}>
      <ChannelSidebar />
    </AppStoreProvider>,
  );
  return { store, user: userEvent.setup() };
}

const group = (title: string) => screen.getByRole('region', { name: title });
const row = (name: string) => screen.getByRole('button', { name: new RegExp(`^${name}`) });

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});
afterEach(() => {
  vi.restoreAllMocks();
});

describe('channel rows', () => {
  it.each([
    ['member', 'member', false, false],
    ['member', 'moderator', true, false],
    ['moderator', 'moderator', false, true],
    ['owner', 'owner', false, true],
  ] as const)(
    'a %s in channels that ask for %s: locked %s, manages channels %s',
    (rank, required, locked, manages) => {
      renderSidebar({
        servers: [
          guild(rank, [
            { ...channel('news'), writeRole: required },
            { ...channel('stage', 'voice'), speakRole: required },
          ]),
        ],
      });

      const lock = (name: string) => within(row(name)).queryByRole('img');
      expect(lock('news')?.getAttribute('aria-label')).toBe(
        locked ? 'Вы не можете писать в этом канале' : undefined,
      );
      expect(lock('stage')?.getAttribute('aria-label')).toBe(
        locked ? 'Вы не можете говорить в этом канале' : undefined,
      );
      expect(screen.queryAllByRole('button', { name: 'Удалить канал' })).toHaveLength(
        manages ? 4 : 0,
      );
      expect(screen.queryAllByRole('button', { name: 'Создать канал' })).toHaveLength(
        manages ? 2 : 0,
      );
    },
  );

  it('counts unread messages up to "99+" and never for the open channel', () => {
    renderSidebar({
      servers: [guild('member', [channel('news'), channel('quiet')])],
      activeRoom: 'general',
      messagesByRoom: groupByRoom([
        ...Array.from({ length: 150 }, (_, i) => message(`n${i}`, 'news', { timestamp: i + 1 })),
        ...Array.from({ length: 5 }, (_, i) => message(`g${i}`, 'general', { timestamp: i + 1 })),
        message('own', 'quiet', { isSelf: true }),
      ]),
    });

    expect(row('news')).toHaveTextContent('news99+');
    expect(row('general')).toHaveTextContent(/^general$/);
    expect(row('quiet')).toHaveTextContent(/^quiet$/);
  });

  it('opens a text channel and joins a voice channel', async () => {
    const { store, user } = renderSidebar({ servers: [guild('member')] });

    await user.click(row('general'));
    expect(store.getState().activeRoom).toBe('general');

    await user.click(row('lounge'));
    expect(store.getState()).toMatchObject({
      activeRoom: 'lounge',
      voiceConnection: { serverId: 's1', roomId: 'lounge' },
    });
    expect(within(row('lounge')).getByRole('img', { name: 'Вы подключены' })).toBeVisible();
  });

  it('lists who is in a voice channel, with a dot after everyone but the user', () => {
    const entry = (name: string) => ({ roomId: 'lounge', name, avatar: '', frame: 'gold' });
    renderSidebar({
      servers: [guild('member')],
      globalVoiceStates: { u1: entry('Ann'), u2: entry('Bo'), u3: { ...entry('Cy'), roomId: 'x' } },
    });

    const occupants = within(screen.getByRole('list', { name: 'В голосовом канале' }));
    expect(occupants.getAllByRole('listitem').map((item) => item.textContent)).toEqual([
      'ANAnn',
      'BOBo●',
    ]);
  });
});

describe('managing channels', () => {
  it('creates a channel from the trimmed, dashed, lower-cased name and closes the field at once', async () => {
    const addChannel = vi.fn(() => new Promise<never>(() => undefined));
    const { user } = renderSidebar({ servers: [guild('moderator')] }, { addChannel });

    await user.click(
      within(group('Текстовые каналы')).getByRole('button', { name: 'Создать канал' }),
    );
    const field = screen.getByPlaceholderText('название-канала');
    expect(field).toHaveFocus();
    await user.keyboard('{Enter}');
    expect(addChannel).not.toHaveBeenCalled();
    await user.type(field, '  My New Channel {Enter}');

    expect(addChannel).toHaveBeenCalledExactlyOnceWith('s1', 'my-new-channel', 'text');
    expect(screen.queryByRole('textbox')).toBeNull();
  });

  it('closes the new-channel field on Escape, or on leaving it empty, without creating', async () => {
    const addChannel = vi.fn();
    const { user } = renderSidebar({ servers: [guild('owner')] }, { addChannel });
    const addVoice = within(group('Голосовые каналы')).getByRole('button', {
      name: 'Создать канал',
    });

    await user.click(addVoice);
    await user.type(screen.getByPlaceholderText('Голосовой...'), 'Зал{Escape}');
    expect(screen.queryByRole('textbox')).toBeNull();

    await user.click(addVoice);
    await user.click(row('general'));
    expect(screen.queryByRole('textbox')).toBeNull();
    expect(addChannel).not.toHaveBeenCalled();
  });

  it.each([
    ['Enter', '{Enter}'],
    ['leaving the field', '{Tab}'],
  ])('renames a channel to the trimmed text on %s', async (_case, keys) => {
    const renameChannel = vi.fn(() => Promise.resolve({}));
    const { user } = renderSidebar({ servers: [guild('moderator')] }, { renameChannel });

    await user.click(
      within(group('Текстовые каналы')).getByRole('button', { name: 'Переименовать канал' }),
    );
    const field = screen.getByRole('textbox', { name: 'Новое название канала' });
    expect(field).toHaveValue('general');
    await user.clear(field);
    await user.type(field, `  Foo Bar ${keys}`);

    expect(renameChannel).toHaveBeenCalledExactlyOnceWith('general', 'Foo Bar');
    expect(screen.queryByRole('textbox')).toBeNull();
  });

  it('keeps the name on Escape and sends nothing for an empty text', async () => {
    const renameChannel = vi.fn();
    const { user } = renderSidebar({ servers: [guild('moderator')] }, { renameChannel });
    const rename = () =>
      user.click(
        within(group('Текстовые каналы')).getByRole('button', { name: 'Переименовать канал' }),
      );

    await rename();
    await user.type(screen.getByRole('textbox'), 'x{Escape}');
    await rename();
    await user.clear(screen.getByRole('textbox'));
    await user.keyboard('{Enter}');

    expect(renameChannel).not.toHaveBeenCalled();
    expect(row('general')).toBeVisible();
  });

  it.each([
    ['Да', 1],
    ['Отмена', 0],
  ])('deletes a channel only when the question is answered yes (%s)', async (answer, calls) => {
    const deleteChannel = vi.fn(() => Promise.resolve({}));
    const { user } = renderSidebar({ servers: [guild('moderator')] }, { deleteChannel });

    await user.click(
      within(group('Голосовые каналы')).getByRole('button', { name: 'Удалить канал' }),
    );
    const question = screen.getByRole('dialog', { name: 'Подтверждение' });
    expect(question).toHaveTextContent('Удалить канал «#lounge»? Это действие необратимо.');
    expect(deleteChannel).not.toHaveBeenCalled();

    await user.click(within(question).getByRole('button', { name: answer }));
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(deleteChannel).toHaveBeenCalledTimes(calls);
  });
});

describe('the server menu', () => {
  const leave = async (user: ReturnType<typeof userEvent.setup>) => {
    await user.click(screen.getByRole('button', { name: 'Клуб' }));
    await user.click(screen.getByRole('menuitem', { name: 'Покинуть сервер' }));
  };

  it.each([
    ['by rank', { myRole: 'owner' as const }],
    ['by ownership', { myRole: 'member' as const, ownerId: 'u1' }],
  ])(
    'tells an owner (%s) how to delete the server instead of leaving it',
    async (_case, fields) => {
      const leaveServer = vi.fn();
      const { store, user } = renderSidebar(
        { servers: [{ ...guild('member'), ...fields }] },
        { leaveServer },
      );

      await leave(user);

      const notice = screen.getByRole('dialog', { name: 'Покинуть сервер' });
      expect(notice).toHaveTextContent(
        'Вы владелец сервера — чтобы удалить его, используйте «Настройки сервера» → «Удалить сервер».',
      );
      expect(screen.queryByRole('menu')).toBeNull();
      await user.click(within(notice).getByRole('button', { name: 'Понятно' }));
      expect(screen.queryByRole('dialog')).toBeNull();
      expect(leaveServer).not.toHaveBeenCalled();
      expect(store.getState().servers).toHaveLength(1);
    },
  );

  it('lets a member leave, which removes the server', async () => {
    const leaveServer = vi.fn(() => Promise.resolve({}));
    const { store, user } = renderSidebar({ servers: [guild('member')] }, { leaveServer });

    await leave(user);

    expect(leaveServer).toHaveBeenCalledExactlyOnceWith('s1');
    expect(store.getState().servers).toEqual([]);
    expect(screen.getByRole('heading', { name: 'Личные сообщения', level: 2 })).toBeVisible();
  });

  it('closes on Escape and on a press outside', async () => {
    const { user } = renderSidebar({ servers: [guild('member')] });
    const header = screen.getByRole('button', { name: 'Клуб' });

    await user.click(header);
    await user.keyboard('{Escape}');
    expect(screen.queryByRole('menu')).toBeNull();

    await user.click(header);
    await user.click(row('general'));
    expect(screen.queryByRole('menu')).toBeNull();
  });
});

describe('the home state', () => {
  it('shows the friends entry, highlighted while no room is open', async () => {
    const { store, user } = renderSidebar({ activeServerId: null, activeRoom: 'dm_u1_u2' });

    expect(screen.getByRole('heading', { name: 'Личные сообщения', level: 2 })).toBeVisible();
    const friends = screen.getByRole('button', { name: 'Друзья' });
    expect(friends).not.toHaveAttribute('aria-current');

    await user.click(friends);

    expect(store.getState().activeRoom).toBeNull();
    expect(friends).toHaveAttribute('aria-current', 'page');
  });
});
