import { act, fireEvent, render, screen } from '@testing-library/react';
import { SocialEntriesProvider, type SocialEntries } from '../../core/social/socialEntries';
import { AppStoreProvider } from '../../core/store/storeContext';
import { member, server } from '../../core/testing/records';
import { createTestStore } from '../../app/testing/testStore';
import { HOVER_CARD_CLOSE_MS, HOVER_CARD_OPEN_MS, ProfileHoverTrigger } from './ProfileHoverCard';

const bo = { id: 'u2', name: 'Bo', avatar: '', avatarFrame: '' };

function renderTrigger() {
  const pending = () => new Promise<never>(() => undefined);
  const store = createTestStore({ api: { getFriends: pending, getFriendRequests: pending } });
  store.setState({
    currentUser: { id: 'u1', name: 'Ann', avatar: '', avatarFrame: '', banner: '' },
    servers: [{ ...server('s1'), ownerId: 'u9' }],
    activeServerId: 's1',
    serverMembers: {
      s1: [
        member('u2', {
          name: 'Bo',
          serverNick: 'Бо',
          roleColor: '#ff0000',
          role: 'moderator',
          status: 'online',
          activity: 'Rust',
          roles: [
            { id: 'r1', name: 'Стример', color: '#00ff00' },
            { id: 'r2', name: 'Гость', color: '' },
          ],
        }),
      ],
    },
  });
  const social: SocialEntries = {
    openDirectMessage: vi.fn(),
    sendFriendRequestAndRefresh: vi.fn(() => Promise.resolve()),
    removeFriendAndRefresh: vi.fn(() => Promise.resolve()),
  };
  render(
    <AppStoreProvider store={store}>
      <SocialEntriesProvider value={social}>
        <ProfileHoverTrigger user={bo}>
          <button type="button">Bo</button>
        </ProfileHoverTrigger>
      </SocialEntriesProvider>
    </AppStoreProvider>,
  );
  const trigger = screen.getByRole('button', { name: 'Bo' }).parentElement as HTMLElement;
  const card = () => screen.queryByRole('dialog', { name: 'Бо' });
  const wait = (ms: number) => act(() => vi.advanceTimersByTime(ms));
  return { store, social, trigger, card, wait };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('ProfileHoverTrigger', () => {
  it('opens after the pointer rests, and stays while the pointer crosses to the card', () => {
    const { trigger, card, wait } = renderTrigger();
    fireEvent.mouseEnter(trigger);
    wait(HOVER_CARD_OPEN_MS - 1);
    expect(card()).toBeNull();
    wait(1);
    expect(card()).not.toBeNull();

    fireEvent.mouseLeave(trigger);
    wait(HOVER_CARD_CLOSE_MS - 1);
    fireEvent.mouseEnter(card()?.parentElement as HTMLElement);
    wait(HOVER_CARD_CLOSE_MS);
    expect(card()).not.toBeNull();

    fireEvent.mouseLeave(card()?.parentElement as HTMLElement);
    wait(HOVER_CARD_CLOSE_MS);
    expect(card()).toBeNull();
  });

  it('shows the member by the display rule with rank and roles, and live presence wins', () => {
    const { store, trigger, card, wait } = renderTrigger();
    fireEvent.mouseEnter(trigger);
    wait(HOVER_CARD_OPEN_MS);
    const shown = card() as HTMLElement;
    expect(shown).toHaveTextContent('В сети');
    expect(shown).toHaveTextContent('🎮 Играет в Rust');
    expect(shown).toHaveTextContent('Модератор');
    expect(screen.getByText('Бо')).toHaveStyle({ color: '#ff0000' });
    expect(screen.getByRole('list', { name: 'Роли' })).toHaveTextContent('СтримерГость');

    act(() => store.getState().applyUserStatusChange('u2', 'dnd', '', 'обед'));
    expect(shown).toHaveTextContent('Не беспокоить');
    expect(shown).toHaveTextContent('«обед»');
    expect(shown).not.toHaveTextContent('Играет');
  });

  it('asks someone who is not a friend for friendship as it opens the room', () => {
    const { social, trigger, card, wait } = renderTrigger();
    fireEvent.mouseEnter(trigger);
    wait(HOVER_CARD_OPEN_MS);
    fireEvent.click(screen.getByRole('button', { name: 'Написать сообщение' }));
    expect(social.openDirectMessage).toHaveBeenCalledWith('u2');
    expect(social.sendFriendRequestAndRefresh).toHaveBeenCalledWith('u2');
    expect(card()).toBeNull();
  });

  it('only refreshes the friend lists for a friend', () => {
    const { store, social, trigger, wait } = renderTrigger();
    store.setState({ friendProfiles: [bo] });
    const refresh = vi.spyOn(store.getState(), 'refreshFriends');
    fireEvent.mouseEnter(trigger);
    wait(HOVER_CARD_OPEN_MS);
    fireEvent.click(screen.getByRole('button', { name: 'Написать' }));
    expect(social.openDirectMessage).toHaveBeenCalledWith('u2');
    expect(social.sendFriendRequestAndRefresh).not.toHaveBeenCalled();
    expect(refresh).toHaveBeenCalled();
  });
});
