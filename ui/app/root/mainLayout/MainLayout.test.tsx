import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { AppStoreProvider } from '../../../core/store/storeContext';
import { createTestStore } from '../../testing/testStore';
import { sharedMicrophone } from '../../../voice/audio/sharedMicrophone';
import { MainLayout } from './MainLayout';
import { createSocialEntries } from './socialEntries';

describe('MainLayout', () => {
  it('opens a profile over the main area and closes it again', async () => {
    const store = createTestStore({
      api: { getUser: () => Promise.resolve({ user: { id: 'u2', nickname: 'Bo' } }) },
    });
    store.setState({
      currentUser: { id: 'u1', name: 'Ann', avatar: '', avatarFrame: '', banner: '' },
    });
    render(
      <AppStoreProvider store={store}>
        <MainLayout />
      </AppStoreProvider>,
    );
    const user = userEvent.setup();

    await user.click(screen.getByText('Ann'));
    expect(await screen.findByRole('region', { name: 'Профиль' })).toBeInTheDocument();
    await user.click(screen.getByRole('button', { name: 'Закрыть профиль' }));
    expect(screen.queryByRole('region', { name: 'Профиль' })).toBeNull();
    expect(store.getState().viewProfileId).toBeNull();
  });

  it('closes the microphone when it goes, as it does on signing out', () => {
    const release = vi.spyOn(sharedMicrophone, 'release');
    const store = createTestStore();
    store.setState({
      currentUser: { id: 'u1', name: 'Ann', avatar: '', avatarFrame: '', banner: '' },
    });
    const { unmount } = render(
      <AppStoreProvider store={store}>
        <MainLayout />
      </AppStoreProvider>,
    );
    expect(release).not.toHaveBeenCalled();

    unmount();
    expect(release).toHaveBeenCalledOnce();
    release.mockRestore();
  });
});

describe('social entries', () => {
  it.each([
    ['u1', 'u2', 'dm_u1_u2'],
    ['b9', 'a1', 'dm_a1_b9'],
  ])('signed in as %s, opens the room with %s as %s', (me, other, roomId) => {
    const store = createTestStore();
    store.setState({
      currentUser: { id: me, name: me, avatar: '', avatarFrame: '', banner: '' },
      activeServerId: 's1',
    });
    createSocialEntries(store).openDirectMessage(other);
    expect(store.getState()).toMatchObject({ activeServerId: null, activeRoom: roomId });
  });
});
