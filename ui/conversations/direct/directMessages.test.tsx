import { act, fireEvent, render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { createTestStore } from '../../app/testing/testStore';
import type { ServiceApi } from '../../core/service/serviceApi';
import type { FriendProfile } from '../../core/store/records';
import { AppStoreProvider } from '../../core/store/storeContext';
import { message, allMessages } from '../../core/testing/records';
import { DirectMessageList } from './DirectMessageList';
import { groupByRoom } from '../../core/store/roomMessages';

const me = { id: 'u1', name: 'Ann', avatar: '', avatarFrame: '', banner: '' };
const bo: FriendProfile = { id: 'u2', name: 'Bo', avatar: '', avatarFrame: '' };
const cy: FriendProfile = { id: 'u3', name: 'Cy', avatar: '', avatarFrame: '' };
const ROOM_BO = 'dm_u1_u2';

function storeWith(api: Partial<ServiceApi> = {}) {
  const store = createTestStore({ api });
  store.setState({ currentUser: me, friendProfiles: [bo, cy] });
  return store;
}

function renderList(store = storeWith()) {
  render(
    <AppStoreProvider store={store}>
      <DirectMessageList />
    </AppStoreProvider>,
  );
  return { store, user: userEvent.setup() };
}

const entry = (name: string) => screen.getByRole('button', { name: new RegExp(`^${name}`) });
const fromBo = (count: number, fields = {}) =>
  Array.from({ length: count }, (_, i) =>
    message(`m${i}`, ROOM_BO, { timestamp: 2000 + i, ...fields }),
  );

// jsdom lays nothing out, so every element is 0 px high and the list would draw no entries; the
// list is given a sidebar's height here, as a browser would.
beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockReturnValue(700);
});
afterEach(() => vi.restoreAllMocks());

describe('the direct-message list', () => {
  it('lists one entry per friend in order and opens the shared room', async () => {
    const { store, user } = renderList();
    expect(screen.getAllByRole('button').map((button) => button.textContent)).toEqual([
      'BOBo',
      'CYCy',
    ]);

    await user.click(entry('Bo'));

    expect(store.getState()).toMatchObject({ activeServerId: null, activeRoom: ROOM_BO });
    expect(entry('Bo')).toHaveAttribute('aria-current', 'page');
  });

  it.each([
    ['others’ unread messages', fromBo(3), '3'],
    ['120 unread messages', fromBo(120), '99+'],
    ['own messages, also from another device', fromBo(5, { isSelf: true, userId: 'u1' }), null],
  ])('badges %s', (_case, messages, badge) => {
    const store = storeWith();
    store.setState({ messagesByRoom: groupByRoom(messages), lastRead: { [ROOM_BO]: 1000 } });
    renderList(store);
    const shown = within(entry('Bo')).queryByText(/^\d+\+?$/);
    expect(shown?.textContent ?? null).toBe(badge);
  });

  it('counts only messages newer than the read mark, and none for the open room', () => {
    const store = storeWith();
    store.setState({ messagesByRoom: groupByRoom(fromBo(4)), lastRead: { [ROOM_BO]: 2001 } });
    renderList(store);
    expect(entry('Bo')).toHaveTextContent(/Bo2$/);

    act(() => store.getState().openDM(ROOM_BO));
    expect(entry('Bo')).toHaveTextContent(/Bo$/);

    // Reading the room clears the count for good once the room is left again.
    act(() => store.getState().markRead(ROOM_BO));
    act(() => store.getState().setActiveRoom(null));
    expect(entry('Bo')).toHaveTextContent(/Bo$/);
  });

  it('redraws only the entry whose count changes when a message arrives', () => {
    const store = storeWith();
    renderList(store);
    const cyEntry = entry('Cy');
    const cyName = within(cyEntry).getByText('Cy');

    act(() => store.getState().addMessage(message('new', ROOM_BO, { timestamp: 5000 })));

    expect(entry('Bo')).toHaveTextContent(/Bo1$/);
    expect(within(entry('Cy')).getByText('Cy')).toBe(cyName);
  });

  it('draws the entries in view, then those scrolled to, and keeps a focused entry drawn', async () => {
    const store = storeWith();
    const many: FriendProfile[] = Array.from({ length: 500 }, (_, i) => ({
      id: `f${i}`,
      name: `Друг ${String(i).padStart(3, '0')}`,
      avatar: '',
      avatarFrame: '',
    }));
    store.setState({ friendProfiles: many });
    const { user } = renderList(store);
    const entries = () => screen.getAllByRole('listitem');
    expect(entries().length).toBeLessThan(40);
    expect(entries()[0]).toHaveAttribute('aria-setsize', '500');
    const first = entry('Друг 000');

    act(() => first.focus());
    const list = first.closest('.dm-list') as HTMLElement;
    list.scrollTop = 300 * 46;
    fireEvent.scroll(list);
    const far = entry('Друг 300');
    expect(far.closest('li')).toHaveAttribute('aria-posinset', '301');
    expect(first).toHaveFocus();
    expect(entries().length).toBeLessThan(40);

    await user.click(far);
    expect(store.getState().activeRoom).toBe('dm_f300_u1');
  });

  it('shows the hint without friends, and nothing while a room is open', () => {
    const store = storeWith();
    store.setState({ friendProfiles: [] });
    renderList(store);
    expect(screen.getByText('Выберите друга, чтобы начать чат.')).toBeVisible();

    act(() => store.getState().openDM('dm_u1_u9'));
    expect(screen.queryByText('Выберите друга, чтобы начать чат.')).toBeNull();
  });
});

describe('direct-message actions', () => {
  const sent = {
    id: 'm9',
    user_id: 'u1',
    name: 'Ann',
    avatar: 'a.png',
    text: 'привет',
    timestamp: 9000,
    room_id: ROOM_BO,
  };

  it('adds the sent message once, as the user’s own, whatever the gateway echoes', async () => {
    const sendDMMessage = vi.fn(() => Promise.resolve({ message: sent }));
    const store = storeWith({ sendDMMessage });

    await store.getState().sendDirectMessage(ROOM_BO, 'привет', 'm1');
    store.getState().addMessage(message('m9', ROOM_BO, { isSelf: true }));

    expect(sendDMMessage).toHaveBeenCalledExactlyOnceWith(ROOM_BO, 'привет', 'm1');
    expect(allMessages(store.getState().messagesByRoom)).toEqual([
      {
        id: 'm9',
        userId: 'u1',
        name: 'Ann',
        avatar: 'a.png',
        avatarFrame: '',
        text: 'привет',
        timestamp: 9000,
        isSelf: true,
        channelId: ROOM_BO,
        replyTo: '',
      },
    ]);
  });

  it('sends no reply target for a plain message and only logs failures', async () => {
    const sendDMMessage = vi.fn(() => Promise.reject(new Error('Ошибка 500')));
    const store = storeWith({ sendDMMessage });

    await store.getState().sendDirectMessage(ROOM_BO, 'привет', '');

    expect(sendDMMessage).toHaveBeenCalledExactlyOnceWith(ROOM_BO, 'привет', undefined);
    expect(allMessages(store.getState().messagesByRoom)).toEqual([]);
    expect(console.error).toHaveBeenCalledWith('Error sending DM:', expect.any(Error));
  });

  it('opens the room shared with a user from either side', () => {
    const store = storeWith();
    store.setState({ currentUser: { ...me, id: 'u2' }, activeServerId: 's1' });
    store.getState().openDirectMessage('u10');
    expect(store.getState()).toMatchObject({ activeServerId: null, activeRoom: 'dm_u10_u2' });
  });
});
