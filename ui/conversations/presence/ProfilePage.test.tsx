import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import type { WireUser } from '../../core/service/api/wire';
import { SocialEntriesProvider, type SocialEntries } from '../../core/social/socialEntries';
import { AppStoreProvider } from '../../core/store/storeContext';
import { createTestStore } from '../../app/testing/testStore';
import { ProfilePage } from './ProfilePage';

const bo: WireUser = {
  id: 'u2',
  nickname: 'Bo',
  avatar: '',
  avatarFrame: 'gold',
  banner: '',
  status: 'dnd',
  activity: 'Dota 2',
  createdAt: Date.UTC(2024, 2, 5, 12),
};

function renderPage(getUser: () => Promise<{ user?: WireUser }>) {
  const store = createTestStore({ api: { getUser } });
  store.setState({
    currentUser: { id: 'u1', name: 'Ann', avatar: '', avatarFrame: '', banner: '' },
    viewProfileId: 'u2',
  });
  let release: () => void = () => undefined;
  const social: SocialEntries = {
    openDirectMessage: vi.fn(),
    sendFriendRequestAndRefresh: vi.fn(() => new Promise<void>((done) => (release = done))),
    removeFriendAndRefresh: vi.fn(() => Promise.resolve()),
  };
  render(
    <AppStoreProvider store={store}>
      <SocialEntriesProvider value={social}>
        <ProfilePage userId="u2" />
      </SocialEntriesProvider>
    </AppStoreProvider>,
  );
  return { store, social, release: () => release(), user: userEvent.setup() };
}

describe('ProfilePage', () => {
  it('shows the fetched profile, with the live status over the fetched one', async () => {
    const { store } = renderPage(() => Promise.resolve({ user: bo }));
    expect(await screen.findByRole('heading', { name: 'Bo' })).toBeInTheDocument();
    expect(screen.getByText('05.03.2024')).toBeInTheDocument();
    expect(screen.getByText('не беспокоить')).toBeInTheDocument();
    expect(screen.getByText('🎮 Играет в Dota 2')).toBeInTheDocument();
    expect(screen.getByLabelText('Ранний доступ')).toHaveAttribute('title', 'Ранний доступ');

    // A live record without a game leaves the fetched game shown; its status wins.
    store.getState().applyUserStatusChange('u2', 'offline', '', '');
    expect(await screen.findByText('не в сети')).toBeInTheDocument();
    expect(screen.getByText('🎮 Играет в Dota 2')).toBeInTheDocument();
  });

  it('says when the profile cannot be found, and closes from the banner', async () => {
    const { store, user } = renderPage(() => Promise.reject(new Error('404')));
    expect(await screen.findByText('Профиль не найден')).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Закрыть профиль' }));
    expect(store.getState().viewProfileId).toBeNull();
  });

  it('sends a friend request with a spinner, then reads "Запрос отправлен"', async () => {
    const { social, release, user } = renderPage(() => Promise.resolve({ user: bo }));
    await user.click(await screen.findByRole('button', { name: 'Добавить в друзья' }));
    expect(social.sendFriendRequestAndRefresh).toHaveBeenCalledWith('u2');
    expect(screen.getByRole('status', { name: 'Подождите' })).toBeInTheDocument();

    release();
    const sent = await screen.findByRole('button', { name: 'Запрос отправлен' });
    expect(sent).toBeDisabled();
  });

  it('removes a friend at once, and "Написать" opens the room and closes the page', async () => {
    const { store, social, user } = renderPage(() => Promise.resolve({ user: bo }));
    store.setState({ friendProfiles: [{ id: 'u2', name: 'Bo', avatar: '', avatarFrame: '' }] });
    await user.click(await screen.findByRole('button', { name: 'Удалить' }));
    expect(social.removeFriendAndRefresh).toHaveBeenCalledWith('u2');

    await user.click(screen.getByRole('button', { name: 'Написать' }));
    expect(social.openDirectMessage).toHaveBeenCalledWith('u2');
    expect(store.getState().viewProfileId).toBeNull();
  });
});
