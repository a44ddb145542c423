import { act, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { createTestStore } from '../../app/testing/testStore';
import type { ServiceApi } from '../../core/service/serviceApi';
import type { FriendProfile } from '../../core/store/records';
import { AppStoreProvider } from '../../core/store/storeContext';
import { ADD_FRIEND_MESSAGE_MS } from './AddFriendForm';
import { FriendsView } from './FriendsView';

const me = { id: 'u1', name: 'Ann', avatar: '', avatarFrame: '', banner: '' };
const bo: FriendProfile = { id: 'u2', name: 'Bo', avatar: '', avatarFrame: '' };
const cy: FriendProfile = { id: 'u3', name: 'Cyril', avatar: '', avatarFrame: '' };

const lists = (friends: FriendProfile[], requests: FriendProfile[] = []) => ({
  getFriends: vi.fn(() =>
    Promise.resolve({ friends: friends.map(({ name, ...rest }) => ({ ...rest, nickname: name })) }),
  ),
  getFriendRequests: vi.fn(() =>
    Promise.resolve({
      requests: requests.map(({ name, ...rest }) => ({ ...rest, nickname: name })),
    }),
  ),
});

function renderView(api: Partial<ServiceApi>) {
  const store = createTestStore({ api });
  store.setState({ currentUser: me });
  render(
    <AppStoreProvider store={store}>
      <FriendsView />
    </AppStoreProvider>,
  );
  const advanceTimers = (ms: number) =>
    vi.isFakeTimers() ? vi.advanceTimersByTime(ms) : undefined;
  return { store, user: userEvent.setup({ advanceTimers }) };
}

const tab = (name: RegExp) => screen.getByRole('tab', { name });

beforeEach(() => vi.spyOn(console, 'error').mockImplementation(() => undefined));
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('the friends tab', () => {
  it('filters by name ignoring case and asks before removing a friend', async () => {
    const removeFriend = vi.fn(() => Promise.resolve({}));
    const { user } = renderView({ ...lists([bo, cy]), removeFriend });
    expect(await screen.findByText('Все друзья — 2')).toBeVisible();

    await user.type(screen.getByRole('searchbox', { name: 'Поиск по друзьям' }), 'CYR');
    expect(screen.getByText('Все друзья — 1')).toBeVisible();
    const answer = async (button: string) => {
      await user.click(screen.getByRole('button', { name: 'Удалить из друзей' }));
      const question = screen.getByRole('dialog', { name: 'Подтверждение' });
      expect(question).toHaveTextContent('Вы уверены, что хотите удалить Cyril?');
      await user.click(within(question).getByRole('button', { name: button }));
    };
    await answer('Отмена');
    expect(removeFriend).not.toHaveBeenCalled();

    await answer('Да');
    expect(removeFriend).toHaveBeenCalledExactlyOnceWith('u3');

    await user.type(screen.getByRole('searchbox'), 'zzz');
    expect(screen.getByText('Никого не найдено')).toBeVisible();
  });

  it('opens the room with a friend, and offers the add form without friends', async () => {
    const { store, user } = renderView(lists([bo]));
    await user.click(await screen.findByRole('button', { name: 'Написать сообщение' }));
    expect(store.getState().activeRoom).toBe('dm_u1_u2');

    act(() => store.setState({ friendProfiles: [] }));
    expect(screen.getByText('У тебя пока нет открытых чатов.')).toBeVisible();
    await user.click(screen.getByRole('button', { name: 'Добавить друга' }));
    expect(tab(/Добавить друга/)).toHaveAttribute('aria-selected', 'true');
  });
});

describe('the requests tab', () => {
  it('accepts a request, after which the lists are reloaded', async () => {
    const before = lists([], [bo]);
    const after = lists([bo]);
    const acceptFriendRequest = vi.fn(() => {
      before.getFriends.mockImplementation(after.getFriends);
      before.getFriendRequests.mockImplementation(after.getFriendRequests);
      return Promise.resolve({});
    });
    const { store, user } = renderView({ ...before, acceptFriendRequest });
    await user.click(await screen.findByRole('tab', { name: 'Запросы1' }));
    expect(screen.getByText('Входящие запросы — 1')).toBeVisible();

    await user.click(screen.getByRole('button', { name: 'Принять' }));

    expect(acceptFriendRequest).toHaveBeenCalledExactlyOnceWith('u2');
    expect(await screen.findByText('Запросов пока нет')).toBeVisible();
    expect(store.getState().friendProfiles).toEqual([bo]);
  });
});

describe('the add-friend form', () => {
  async function openForm(api: Partial<ServiceApi>) {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const view = renderView({ ...lists([]), ...api });
    await view.user.click(tab(/Добавить друга/));
    const field = screen.getByRole('textbox', { name: 'Ник пользователя' });
    expect(field).toHaveFocus();
    return { ...view, field };
  }

  it('refuses the user’s own name in another case without asking the service', async () => {
    const searchUsers = vi.fn();
    const { user, field } = await openForm({ searchUsers });
    await user.type(field, '  aNN {Enter}');

    expect(screen.getByRole('alert')).toHaveTextContent('Нельзя добавить самого себя.');
    act(() => vi.advanceTimersByTime(ADD_FRIEND_MESSAGE_MS * 2));
    expect(screen.getByRole('alert')).toBeVisible();
    expect(searchUsers).not.toHaveBeenCalled();
  });

  it.each([
    [
      'several users found: asks the first only',
      { users: [{ id: 'u7' }, { id: 'u8' }] },
      null,
      'Запрос отправлен пользователю zed!',
      '',
    ],
    ['an unknown user', { users: [] }, null, 'Пользователь не найден.', ' zed '],
    ['a failed search', null, null, 'Ошибка при добавлении. Попробуйте позже.', ' zed '],
    [
      'a failed request',
      { users: [{ id: 'u7' }] },
      new Error('Ошибка 500'),
      'Ошибка при добавлении. Попробуйте позже.',
      ' zed ',
    ],
  ])('%s', async (_case, found, requestError, shown, fieldAfter) => {
    const searchUsers = vi.fn(() =>
      found ? Promise.resolve(found) : Promise.reject(new Error('Ошибка 502')),
    );
    const sendFriendRequest = vi.fn(() =>
      requestError ? Promise.reject(requestError) : Promise.resolve({}),
    );
    const { user, field } = await openForm({ searchUsers, sendFriendRequest });
    await user.type(field, ' zed ');
    await user.click(screen.getByRole('button', { name: 'Добавить' }));

    expect(await screen.findByText(shown)).toBeVisible();
    expect(searchUsers).toHaveBeenCalledExactlyOnceWith('zed');
    if (found?.users[0]) expect(sendFriendRequest).toHaveBeenCalledExactlyOnceWith('u7');
    expect(field).toHaveValue(fieldAfter);
    act(() => vi.advanceTimersByTime(ADD_FRIEND_MESSAGE_MS));
    expect(screen.queryByText(shown)).toBeNull();
  });

  it('is busy while the search runs', async () => {
    const { user, field } = await openForm({ searchUsers: () => new Promise(() => undefined) });
    const button = screen.getByRole('button', { name: 'Добавить' });
    expect(button).toBeDisabled();
    await user.type(field, 'zed{Enter}');
    expect(within(button).getByRole('status')).toBeVisible();
    expect(button).toBeDisabled();
  });
});
