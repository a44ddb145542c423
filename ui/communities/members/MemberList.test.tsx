import { act, fireEvent, render, screen, within } from '@testing-library/react';
import type { WireMember } from '../../core/service/api/wire';
import { mapWireList } from '../../core/service/api/wireFields';
import { mapMember } from '../../core/service/api/wireMapping';
import { AppStoreProvider } from '../../core/store/storeContext';
import { server } from '../../core/testing/records';
import { createTestStore } from '../../app/testing/testStore';
import { MEMBER_REFRESH_MS } from './useMemberListRefresh';
import { MemberList, type MemberHoverTrigger } from './MemberList';

const wireMembers: WireMember[] = [
  { id: 'u1', nickname: 'Ann', role: 'owner', status: 'online' },
  {
    id: 'u2',
    nickname: 'Bo',
    serverNick: 'Бо',
    role: 'member',
    status: 'dnd',
    customStatus: 'занят',
  },
];

/** The app's hover card stands in as a plain wrapper. */
const PlainTrigger: MemberHoverTrigger = ({ children }) => <>{children}</>;

function renderList(members = wireMembers) {
  const getServerMembers = vi.fn(() => Promise.resolve({ members }));
  const getServerRoles = vi.fn(() => Promise.resolve({ roles: [{ id: 'r1', name: 'VIP' }] }));
  const store = createTestStore({ api: { getServerMembers, getServerRoles } });
  store.setState({ servers: [server('s1')], activeServerId: 's1' });
  const view = render(
    <AppStoreProvider store={store}>
      <MemberList serverId="s1" HoverTrigger={PlainTrigger} />
    </AppStoreProvider>,
  );
  return { store, view, getServerMembers, getServerRoles };
}

// jsdom lays nothing out, so every element is 0 px high and the list would draw no rows; the
// list is given a window's height here, as a browser would.
beforeEach(() => {
  vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockReturnValue(600);
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('MemberList', () => {
  it('loads members and roles at once, then the members every 30 s until it goes', async () => {
    vi.useFakeTimers();
    const { store, view, getServerMembers, getServerRoles } = renderList();
    await act(async () => {});
    expect(getServerMembers).toHaveBeenCalledOnce();
    expect(store.getState().serverRoles.s1).toEqual([{ id: 'r1', name: 'VIP', color: '' }]);

    await act(async () => vi.advanceTimersByTime(MEMBER_REFRESH_MS));
    expect(getServerMembers).toHaveBeenCalledTimes(2);
    view.unmount();
    await act(async () => vi.advanceTimersByTime(MEMBER_REFRESH_MS));
    expect(getServerMembers).toHaveBeenCalledTimes(2);
    expect(getServerRoles).toHaveBeenCalledOnce();
  });

  it('groups the members, names them by the display rule and opens a profile on a click', async () => {
    const { store } = renderList();
    const members = await screen.findByRole('region', { name: 'Участники — 1' });

    const row = within(members).getByRole('button', { name: /Бо/ });
    expect(row).toHaveAttribute('title', 'Бо');
    expect(within(row).getByText('«занят»')).toBeInTheDocument();
    expect(screen.getByRole('region', { name: 'Владелец — 1' })).toBeInTheDocument();
    fireEvent.click(row);
    expect(store.getState().viewProfileId).toBe('u2');
  });

  const changingBo = (fields: Partial<WireMember>) =>
    wireMembers.map((member) => (member.id === 'u2' ? { ...member, ...fields } : member));
  it.each([
    ['changes nothing redraws no row', wireMembers, [], 'member-row__dot--dnd'],
    [
      "changes one member's custom status redraws that row only",
      changingBo({ customStatus: 'здесь' }),
      ['u2'],
      'member-row__dot--dnd',
    ],
    [
      "changes one member's status redraws no row, only that member's dot",
      changingBo({ status: 'offline' }),
      [],
      'member-row__dot--offline',
    ],
  ])('a reload that %s', async (_case, reloaded, expected, boDot) => {
    vi.useFakeTimers();
    const drawn = vi.fn<(userId: string) => void>();
    const CountingTrigger: MemberHoverTrigger = ({ user, children }) => {
      drawn(user.id);
      return <>{children}</>;
    };
    const getServerMembers = vi
      .fn()
      .mockResolvedValueOnce({ members: wireMembers })
      .mockResolvedValue({ members: reloaded });
    const store = createTestStore({
      api: { getServerMembers, getServerRoles: () => Promise.resolve({ roles: [] }) },
    });
    store.setState({ servers: [server('s1')], activeServerId: 's1' });
    render(
      <AppStoreProvider store={store}>
        <MemberList serverId="s1" HoverTrigger={CountingTrigger} />
      </AppStoreProvider>,
    );
    await act(async () => {});
    expect(drawn.mock.calls.flat().sort()).toEqual(['u1', 'u2']);
    drawn.mockClear();

    await act(async () => vi.advanceTimersByTime(MEMBER_REFRESH_MS));
    expect(getServerMembers).toHaveBeenCalledTimes(2);
    expect(drawn.mock.calls.flat()).toEqual(expected);
    const bo = screen.getByRole('button', { name: /Бо/ });
    expect(bo.querySelector('[class*="member-row__dot"]')).toHaveClass(boDot);
  });

  it('shows a reloaded record on its row, and moves the row when the reload renames', async () => {
    const { store } = renderList();
    const row = () => screen.getByRole('button', { name: /Бо|Ян/ });
    await screen.findByRole('button', { name: /Бо/ });
    const reload = (fields: Partial<WireMember>) =>
      act(() =>
        store.getState().setServerMembers(
          's1',
          mapWireList(
            wireMembers.map((member) => (member.id === 'u2' ? { ...member, ...fields } : member)),
            mapMember,
          ),
        ),
      );

    reload({ status: 'online', serverNick: 'Боб' });
    expect(row()).toHaveAttribute('title', 'Боб');
    expect(row().querySelector('[class*="member-row__dot"]')).toHaveClass('member-row__dot', {
      exact: true,
    });

    reload({ serverNick: '', nickname: 'Ян', role: 'moderator' });
    expect(within(screen.getByRole('region', { name: 'Модераторы — 1' })).getByRole('button')).toBe(
      row(),
    );
    expect(screen.queryByRole('region', { name: /Участники/ })).not.toBeInTheDocument();
  });

  it('takes the live status before the listed one', async () => {
    const { store } = renderList();
    const row = await screen.findByRole('button', { name: /Бо/ });
    const dot = () => row.querySelector('[class*="member-row__dot"]');
    expect(dot()).toHaveClass('member-row__dot--dnd');

    act(() => store.getState().applyUserStatusChange('u2', 'offline', 'CS2'));
    expect(dot()).toHaveClass('member-row__dot--offline');
    expect(within(row).getByText('🎮 CS2')).toBeInTheDocument();
  });

  it('shows the user their own presence as chosen, which the gateway never sends them', async () => {
    // Listed while the user's connection was not yet up: offline.
    const { store } = renderList([{ id: 'u1', nickname: 'Ann', role: 'owner', status: 'offline' }]);
    act(() =>
      store.setState({
        currentUser: { id: 'u1', name: 'Ann', avatar: '', avatarFrame: '', banner: '' },
        myStatus: 'dnd',
        myActivity: 'CS2',
      }),
    );
    const row = await screen.findByRole('button', { name: /Ann/ });
    const dot = () => row.querySelector('[class*="member-row__dot"]');
    expect(dot()).toHaveClass('member-row__dot--dnd');
    expect(within(row).getByText('🎮 CS2')).toBeInTheDocument();

    // Shown offline, the game is hidden, as the others see it.
    act(() => store.getState().setMyStatus('offline'));
    expect(dot()).toHaveClass('member-row__dot--offline');
    expect(within(row).queryByText(/CS2/)).toBeNull();
  });

  it('draws the rows in view, then those scrolled to, and keeps a focused row drawn', async () => {
    const many: WireMember[] = Array.from({ length: 300 }, (_, i) => ({
      id: `m${i}`,
      nickname: `Участник ${String(i).padStart(3, '0')}`,
      role: 'member',
    }));
    renderList(many);
    const group = await screen.findByRole('region', { name: 'Участники — 300' });
    const rows = () => within(group).getAllByRole('listitem');
    expect(rows().length).toBeLessThan(40);
    expect(rows()[0]).toHaveAttribute('aria-setsize', '300');
    const first = within(group).getByRole('button', { name: /Участник 000/ });

    act(() => first.focus());
    const list = group.closest('.member-list') as HTMLElement;
    list.scrollTop = 200 * 44;
    fireEvent.scroll(list);
    expect(within(group).getByRole('button', { name: /Участник 200/ })).toBeInTheDocument();
    expect(first).toHaveFocus();
    expect(rows().length).toBeLessThan(40);
  });
});
