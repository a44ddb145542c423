import { act, fireEvent, render, screen, within } from '@testing-library/react';
import type { ServiceApi } from '../../core/service/serviceApi';
import type { ServerRank } from '../../core/store/records';
import { AppStoreProvider } from '../../core/store/storeContext';
import { ME } from '../../app/testing/gatewayHarness';
import { channel, member, server } from '../../core/testing/records';
import { createTestStore } from '../../app/testing/testStore';
import { ChatPanel } from '../chat/ChatPanel';

/** A pin as the service lists it, of a message written at 09:mm. */
function wirePin(id: string, userId: string, name: string, minute: number) {
  return {
    id,
    user_id: userId,
    name,
    avatar: '',
    avatar_frame: '',
    text: `pinned ${id}\nsecond line`,
    timestamp: new Date(2024, 0, 1, 9, minute).getTime(),
    channel_id: 'general',
    pinned_at: 1,
  };
}

/** The channel "general" of the active server, signed in as ME with the given rank. */
async function renderPanel(rank: ServerRank, api: Partial<ServiceApi> = {}) {
  const getPinnedMessages = vi.fn(() =>
    Promise.resolve({
      pinned: [wirePin('p1', 'u2', 'stored Bo', 5), wirePin('p2', 'u7', 'Ghost', 30)],
    }),
  );
  const store = createTestStore({
    api: { getMessages: () => new Promise(() => undefined), getPinnedMessages, ...api },
  });
  store.setState({
    currentUser: ME,
    servers: [{ ...server('s1', [channel('general')]), myRole: rank, ownerId: 'someone' }],
    activeServerId: 's1',
    activeRoom: 'general',
    serverMembers: { s1: [member('u2', { name: 'Bo', serverNick: 'Боря' })] },
  });
  render(
    <AppStoreProvider store={store}>
      <ChatPanel roomId="general" host={{ send: () => true }} />
    </AppStoreProvider>,
  );
  await act(() => Promise.resolve());
  const panel = () => screen.queryByRole('region', { name: 'Закреплённые' });
  const lines = () =>
    within(panel() as HTMLElement)
      .getAllByRole('listitem')
      .map((line) => line.textContent);
  return { store, getPinnedMessages, panel, lines };
}

describe('pinned panel', () => {
  it('fetches the room’s pins on opening and lists them by the author’s shown name and time', async () => {
    const { getPinnedMessages, panel, lines } = await renderPanel('member');

    expect(getPinnedMessages).toHaveBeenCalledWith('general');
    expect(panel()).toHaveTextContent('Закреплённые');
    expect(lines()).toEqual([
      'Боряpinned p1\nsecond line09:05',
      'Ghostpinned p2\nsecond line09:30',
    ]);
  });

  it.each(['member', 'moderator'] as const)('shows a %s no unpin controls', async (rank) => {
    const { panel } = await renderPanel(rank);
    expect(within(panel() as HTMLElement).queryAllByRole('button', { name: /Открепить/ })).toEqual(
      [],
    );
  });

  it('lets the owner unpin a pin whose message is not loaded', async () => {
    const unpinMessage = vi.fn(() => Promise.resolve({}));
    const { panel, lines } = await renderPanel('owner', { unpinMessage });

    const first = within(panel() as HTMLElement).getAllByRole('button', { name: 'Открепить' })[0];
    await act(async () => fireEvent.click(first as HTMLElement));

    expect(unpinMessage).toHaveBeenCalledWith('general', 'p1');
    expect(lines()).toEqual(['Ghostpinned p2\nsecond line09:30']);
  });

  it('unpins all for the owner even when the service refuses one, then hides the panel', async () => {
    const unpinMessage = vi.fn((_room: string, id: string) =>
      id === 'p1' ? Promise.reject(new Error('refused')) : Promise.resolve({}),
    );
    const { panel } = await renderPanel('owner', { unpinMessage });

    await act(async () =>
      fireEvent.click(
        within(panel() as HTMLElement).getByRole('button', { name: 'Открепить все' }),
      ),
    );

    expect(unpinMessage.mock.calls.map(([, id]) => id)).toEqual(['p1', 'p2']);
    expect(panel()).toBeNull();
  });
});
