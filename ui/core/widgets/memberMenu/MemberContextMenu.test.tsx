import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { useState } from 'react';
import type { ServiceApi } from '../../service/serviceApi';
import { AppStoreProvider, useAppState } from '../../store/storeContext';
import { createTestStore } from '../../../app/testing/testStore';
import { Dialog } from '../Dialog';
import { MemberContextMenu, type MemberContextMenuProps } from './MemberContextMenu';

const bo = { id: 'u2', name: 'Bo', avatar: '', avatarFrame: '' };

function renderMenu(
  props: Partial<MemberContextMenuProps> = {},
  {
    api = {},
    friends = [] as (typeof bo)[],
  }: { api?: Partial<ServiceApi>; friends?: (typeof bo)[] } = {},
) {
  const store = createTestStore({ api });
  store.setState({ friendProfiles: friends });
  const onClose = vi.fn();
  render(
    <AppStoreProvider store={store}>
      <MemberContextMenu
        user={bo}
        isSelf={false}
        pointer={{ x: 0, y: 0 }}
        onClose={onClose}
        {...props}
      />
    </AppStoreProvider>,
  );
  const entry = (name: string) => within(screen.getByRole('menu')).getByRole('menuitem', { name });
  return { store, onClose, entry };
}

afterEach(() => vi.restoreAllMocks());

describe('MemberContextMenu', () => {
  it.each([
    [false, 'Закрепить сообщение'],
    [true, 'Открепить сообщение'],
  ])('puts the pin entry of a message pinned %s after the profile entry', (pinned, text) => {
    const onToggle = vi.fn();
    const onDeleteMessage = vi.fn();
    const { entry, onClose } = renderMenu({ pin: { pinned, onToggle }, onDeleteMessage });

    const names = within(screen.getByRole('menu'))
      .getAllByRole('menuitem')
      .map((item) => item.textContent);
    expect(names.slice(0, 3)).toEqual(['Просмотр профиля', text, 'Удалить сообщение']);
    fireEvent.click(entry(text));
    expect(onToggle).toHaveBeenCalledOnce();
    expect(onClose).toHaveBeenCalledOnce();
  });

  it('shows a friend as "В друзьях", disabled', () => {
    const { entry } = renderMenu({}, { friends: [bo] });

    expect(entry('В друзьях')).toBeDisabled();
  });

  it('asks for friendship, reloads the friend lists and reads "Запрос отправлен"', async () => {
    const sendFriendRequest = vi.fn(() => Promise.resolve({}));
    const getFriends = vi.fn(() => Promise.resolve({ friends: [] }));
    const { entry, onClose } = renderMenu(
      {},
      {
        api: {
          sendFriendRequest,
          getFriends,
          getFriendRequests: () => Promise.resolve({ requests: [] }),
        },
      },
    );

    fireEvent.click(entry('Добавить в друзья'));
    await act(async () => {});

    expect(sendFriendRequest).toHaveBeenCalledExactlyOnceWith('u2');
    expect(getFriends).toHaveBeenCalledOnce();
    expect(entry('Запрос отправлен')).toBeDisabled();
    expect(onClose).not.toHaveBeenCalled();
  });

  it('only logs a refused friend request', async () => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { store, entry } = renderMenu(
      {},
      { api: { sendFriendRequest: () => Promise.reject(new Error('Ошибка 500')) } },
    );

    fireEvent.click(entry('Добавить в друзья'));
    await act(async () => {});

    expect(log).toHaveBeenCalledWith('Error sending friend request:', expect.any(Error));
    expect(store.getState().toasts).toEqual([]);
  });

  it.each([
    ['Escape', (menu: HTMLElement) => fireEvent.keyDown(menu, { key: 'Escape' })],
    ['an entry', () => fireEvent.click(screen.getByRole('menuitem', { name: 'Копировать ID' }))],
    [
      'an entry that opens a dialog, once the dialog is closed',
      () => {
        fireEvent.click(screen.getByRole('menuitem', { name: 'Просмотр профиля' }));
        fireEvent.keyDown(screen.getByRole('dialog'), { key: 'Escape' });
      },
    ],
  ])('gives the focus back to the row it was opened on when closed by %s', (_how, close) => {
    // A row, its menu, and the dialog the menu's profile entry opens.
    function Row() {
      const [open, setOpen] = useState(false);
      const profile = useAppState((state) => state.viewProfileId);
      const setProfile = useAppState((state) => state.setViewProfileId);
      return (
        <>
          <button type="button" onContextMenu={() => setOpen(true)}>
            Bo
          </button>
          {open && (
            <MemberContextMenu
              user={bo}
              isSelf={false}
              pointer={{ x: 0, y: 0 }}
              onClose={() => setOpen(false)}
            />
          )}
          {profile && (
            <Dialog title="Профиль" onClose={() => setProfile(null)}>
              <button type="button" autoFocus>
                Написать
              </button>
            </Dialog>
          )}
        </>
      );
    }
    render(
      <AppStoreProvider store={createTestStore()}>
        <Row />
      </AppStoreProvider>,
    );
    const row = screen.getByRole('button', { name: 'Bo' });
    row.focus();
    fireEvent.contextMenu(row);
    expect(screen.getByRole('menuitem', { name: 'Просмотр профиля' })).toHaveFocus();

    close(screen.getByRole('menu'));

    expect(screen.queryByRole('menu')).toBeNull();
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(row).toHaveFocus();
  });
});
