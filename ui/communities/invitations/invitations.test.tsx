import { act, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { createTestStore } from '../../app/testing/testStore';
import { RequestError } from '../../core/service/requestError';
import type { ServiceApi } from '../../core/service/serviceApi';
import type { ServerInvitation } from '../../core/store/records';
import { AppStoreProvider } from '../../core/store/storeContext';
import { server, wireServer } from '../../core/testing/records';
import { InviteFriendsDialog, SENT_MARK_MS } from './InviteFriendsDialog';
import { linkUsesText } from './inviteLinkText';
import { JoinByLinkDialog } from './JoinByLinkDialog';

const me = { id: 'u1', name: 'Ann', avatar: '', avatarFrame: '', banner: '' };
const invite: ServerInvitation = {
  id: 'i1',
  from_id: 'u2',
  from_name: 'Bo',
  server: { id: 's9', name: 'Клуб' },
};

function storeWith(api: Partial<ServiceApi>) {
  const store = createTestStore({ api });
  store.setState({ currentUser: me, serverInvites: [invite], servers: [server('s1')] });
  return store;
}

function renderWith(store: ReturnType<typeof storeWith>, view: React.ReactNode) {
  render(<AppStoreProvider store={store}>{view}</AppStoreProvider>);
  const advanceTimers = (ms: number) =>
    vi.isFakeTimers() ? vi.advanceTimersByTime(ms) : undefined;
  return userEvent.setup({ advanceTimers });
}

beforeEach(() => vi.spyOn(console, 'error').mockImplementation(() => undefined));
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('accepting an invitation', () => {
  it('makes a server the refreshed list lacks active, built from the reply and the invitation', async () => {
    const store = storeWith({
      acceptServerInvite: () => Promise.resolve({ server: { id: 's9', name: 'Клуб' } }),
      getServers: () => Promise.resolve({ servers: [wireServer('s1')] }),
    });

    const joined = await store.getState().acceptServerInvite(invite);

    expect(joined).toMatchObject({ id: 's9', name: 'Клуб', ownerId: 'u2', myRole: 'member' });
    expect(store.getState()).toMatchObject({ activeServerId: 's9', serverInvites: [] });
    expect(store.getState().servers.map(({ id }) => id)).toEqual(['s1']);
  });

  it('takes the listed server when the refreshed list holds it, and keeps the invitation on failure', async () => {
    const listed = { ...wireServer('s9'), name: 'Клуб', ownerId: 'u5', myRole: 'moderator' };
    const store = storeWith({
      acceptServerInvite: () => Promise.resolve({ server: { id: 's9' } }),
      getServers: () => Promise.resolve({ servers: [listed] }),
    });
    expect(await store.getState().acceptServerInvite(invite)).toMatchObject({
      ownerId: 'u5',
      myRole: 'moderator',
    });

    const refusing = storeWith({
      acceptServerInvite: () => Promise.reject(new Error('Ошибка 404')),
    });
    expect(await refusing.getState().acceptServerInvite(invite)).toBeUndefined();
    expect(refusing.getState()).toMatchObject({ activeServerId: null, serverInvites: [invite] });
  });
});

describe('the link line', () => {
  it.each([
    [0, 'Без ограничения по числу использований. Любой, у кого есть ссылка, сможет вступить.'],
    [1, 'Можно использовать 1 раз. Любой, у кого есть ссылка, сможет вступить.'],
  ])('for %i uses reads %s', (uses, text) => {
    expect(linkUsesText(uses)).toBe(text);
  });
});

describe('the join-by-link dialog', () => {
  it('sends the trimmed text as typed, keeps it and shows the service’s message on failure', async () => {
    const joinServerByLink = vi.fn(() =>
      Promise.reject(new RequestError('Ссылка больше не действует', 410)),
    );
    const onClose = vi.fn();
    const store = storeWith({ joinServerByLink });
    const user = renderWith(store, <JoinByLinkDialog initialCode="" onClose={onClose} />);
    const field = screen.getByRole('textbox', { name: 'Код или ссылка-приглашение' });

    await user.type(field, '{Enter}');
    expect(screen.getByRole('alert')).toHaveTextContent('Вставь код или ссылку-приглашение');

    await user.type(field, '  https://zephro.test/invite/AbC  {Enter}');
    expect(await screen.findByText('Ссылка больше не действует')).toBeVisible();
    expect(joinServerByLink).toHaveBeenCalledExactlyOnceWith('https://zephro.test/invite/AbC');
    expect(field).toHaveValue('  https://zephro.test/invite/AbC  ');
    expect(onClose).not.toHaveBeenCalled();
  });

  it('joins with a handed-in code, tells the user and closes', async () => {
    const store = storeWith({
      joinServerByLink: () => Promise.resolve({ server: { id: 's9', name: 'Клуб' } }),
      getServers: () => Promise.resolve({ servers: [wireServer('s1')] }),
    });
    const onClose = vi.fn();
    const user = renderWith(store, <JoinByLinkDialog initialCode="XYZ" onClose={onClose} />);

    await user.click(screen.getByRole('button', { name: 'Вступить на сервер' }));

    await vi.waitFor(() => expect(onClose).toHaveBeenCalledOnce());
    expect(store.getState().activeServerId).toBe('s9');
    expect(store.getState().toasts).toMatchObject([
      { text: 'Вы вступили на сервер «Клуб»', type: 'success' },
    ]);
  });
});

describe('the invite-friends dialog', () => {
  const friends = [
    { id: 'u2', nickname: 'bob' },
    { id: 'u3', nickname: 'carol' },
  ];

  function openDialog(api: Partial<ServiceApi>) {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const store = storeWith({
      getFriends: () => Promise.resolve({ friends }),
      getFriendRequests: () => Promise.resolve({ requests: [] }),
      getServerInviteLink: () => Promise.resolve({}),
      ...api,
    });
    const club = { ...server('s1'), name: 'Клуб' };
    const user = renderWith(store, <InviteFriendsDialog server={club} onClose={() => undefined} />);
    return { user, club };
  }

  it('finds lower-case names for an upper-case query and marks a sent invitation for 2.5 s', async () => {
    const inviteToServer = vi.fn(() => Promise.resolve({}));
    const { user, club } = openDialog({ inviteToServer });
    await user.type(await screen.findByRole('searchbox', { name: 'Поиск по друзьям' }), 'BO');
    const rows = await screen.findAllByRole('listitem');
    expect(rows.map((row) => row.textContent)).toEqual(['BObobПригласить']);

    await user.click(within(rows[0] as HTMLElement).getByRole('button', { name: 'Пригласить' }));

    expect(inviteToServer).toHaveBeenCalledExactlyOnceWith('u2', club);
    expect(await screen.findByText('Отправлено')).toBeVisible();
    act(() => vi.advanceTimersByTime(SENT_MARK_MS));
    expect(screen.queryByText('Отправлено')).toBeNull();
  });

  it('creates a link with the chosen uses and shows the fixed text when creating fails', async () => {
    const createServerInviteLink = vi
      .fn<ServiceApi['createServerInviteLink']>()
      .mockRejectedValueOnce(new TypeError('Failed to fetch'))
      .mockResolvedValueOnce({ link: 'https://zephro.test/invite/K1', maxUses: 1 });
    const { user } = openDialog({ createServerInviteLink });
    await user.selectOptions(
      screen.getByRole('combobox', { name: 'Сколько раз можно использовать' }),
      '1 использование',
    );

    await user.click(screen.getByRole('button', { name: 'Создать ссылку' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('Не удалось создать ссылку');

    await user.click(screen.getByRole('button', { name: 'Создать ссылку' }));
    expect(await screen.findByDisplayValue('https://zephro.test/invite/K1')).toBeVisible();
    expect(screen.getByText(/^Можно использовать 1 раз/)).toBeVisible();
    expect(screen.queryByRole('alert')).toBeNull();
    expect(createServerInviteLink).toHaveBeenLastCalledWith('s1', { maxUses: 1 });
  });
});
