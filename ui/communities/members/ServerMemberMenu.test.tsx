import { act, fireEvent, render, screen } from '@testing-library/react';
import type { NoReply } from '../../core/service/api/transport';
import type { ServiceApi } from '../../core/service/serviceApi';
import type { ServerRank } from '../../core/store/records';
import { AppStoreProvider } from '../../core/store/storeContext';
import { member, server } from '../../core/testing/records';
import { MemberContextMenu } from '../../core/widgets/memberMenu/MemberContextMenu';
import { createTestStore } from '../../app/testing/testStore';
import { ServerMemberMenuProvider } from './ServerMemberMenu';

const MODERATION = [
  'Тайм-аут 10 минут',
  'Тайм-аут 1 час',
  'Тайм-аут 1 день',
  'Забанить на 1 день',
  'Забанить навсегда',
];

interface Case {
  myRole: ServerRank;
  isSelf?: boolean;
  targetRank: ServerRank;
  moderation: boolean;
  voice?: boolean;
}

function openMenu(
  { myRole, isSelf = false, targetRank, moderation, voice = false }: Case,
  api: Partial<ServiceApi> = {},
) {
  const store = createTestStore({ api });
  store.setState({
    currentUser: { id: 'me', name: 'Me', avatar: '', avatarFrame: '', banner: '' },
    servers: [{ ...server('s1'), myRole }],
    serverRoles: {
      s1: [
        { id: 'r1', name: 'VIP', color: '#ff0000' },
        { id: 'r2', name: 'Без цвета', color: '' },
      ],
    },
    serverMembers: {
      s1: [
        member('me'),
        member('bo', { name: 'Bo', roles: [{ id: 'r1', name: 'VIP', color: '#ff0000' }] }),
      ],
    },
  });
  render(
    <AppStoreProvider store={store}>
      <ServerMemberMenuProvider>
        <MemberContextMenu
          user={{
            id: isSelf ? 'me' : 'bo',
            name: isSelf ? 'Me' : 'Bo',
            avatar: '',
            avatarFrame: '',
          }}
          isSelf={isSelf}
          pointer={{ x: 0, y: 0 }}
          server={{ id: 's1', targetRank, moderation }}
          voice={
            voice
              ? { mutedLocally: false, onToggleMute: vi.fn(), volume: 1, onVolume: vi.fn() }
              : undefined
          }
          onClose={() => undefined}
        />
      </ServerMemberMenuProvider>
    </AppStoreProvider>,
  );
  const entries = () =>
    Array.from(screen.getByRole('menu').querySelectorAll('[role^="menuitem"]'), (item) =>
      (item.textContent ?? '').replace('✓', ''),
    );
  return { store, entries };
}

describe('member menu entries on a server', () => {
  it.each<[string, Case, string[]]>([
    [
      'oneself',
      { myRole: 'owner', isSelf: true, targetRank: 'owner', moderation: true },
      ['Просмотр профиля', 'Ник и цвет на сервереОформление, видимое участникам', 'Копировать ID'],
    ],
    [
      'the owner, seen by a moderator',
      { myRole: 'moderator', targetRank: 'owner', moderation: true },
      ['Просмотр профиля', 'Добавить в друзья', 'Копировать ID'],
    ],
    [
      'a moderator on a moderator',
      { myRole: 'moderator', targetRank: 'moderator', moderation: true },
      ['Просмотр профиля', 'Добавить в друзья', ...MODERATION, 'Копировать ID'],
    ],
    [
      'the owner on a member: moderation, then the roles',
      { myRole: 'owner', targetRank: 'member', moderation: true },
      ['Просмотр профиля', 'Добавить в друзья', ...MODERATION, 'VIP', 'Без цвета', 'Копировать ID'],
    ],
    [
      'the voice view, without moderation',
      { myRole: 'owner', targetRank: 'member', moderation: false, voice: true },
      ['Просмотр профиля', 'Добавить в друзья', 'Заглушить', 'VIP', 'Без цвета', 'Копировать ID'],
    ],
  ])('%s', (_case, menuCase, expected) => {
    const { entries } = openMenu(menuCase);
    expect(entries()).toEqual(expected);
  });

  it('ticks held roles and sends the whole new list on a choice', async () => {
    const setMemberRoles = vi.fn(() => Promise.resolve({}));
    openMenu(
      { myRole: 'owner', targetRank: 'member', moderation: false },
      { setMemberRoles, getServerMembers: () => Promise.resolve({ members: [] }) },
    );
    expect(screen.getByRole('menuitemcheckbox', { name: /VIP/ })).toHaveAttribute(
      'aria-checked',
      'true',
    );

    fireEvent.click(screen.getByRole('menuitemcheckbox', { name: /Без цвета/ }));
    await act(async () => {});

    expect(setMemberRoles).toHaveBeenCalledExactlyOnceWith('s1', 'bo', ['r1', 'r2']);
  });

  it('times out, tells the user and reloads the members, all entries waiting meanwhile', async () => {
    let answer: (value: NoReply) => void = () => undefined;
    const timeoutMember = vi.fn(() => new Promise<NoReply>((resolve) => (answer = resolve)));
    const getServerMembers = vi.fn(() => Promise.resolve({ members: [] }));
    const { store } = openMenu(
      { myRole: 'moderator', targetRank: 'member', moderation: true },
      { timeoutMember, getServerMembers },
    );

    fireEvent.click(screen.getByRole('menuitem', { name: 'Тайм-аут 1 час' }));
    for (const name of MODERATION) expect(screen.getByRole('menuitem', { name })).toBeDisabled();
    await act(async () => answer({}));

    expect(timeoutMember).toHaveBeenCalledExactlyOnceWith('s1', 'bo', 60);
    expect(getServerMembers).toHaveBeenCalledOnce();
    expect(store.getState().toasts).toMatchObject([
      { text: 'Bo в тайм-ауте на 60 мин.', type: 'success' },
    ]);
  });

  it('opens the appearance dialog from the own entry', () => {
    openMenu({ myRole: 'member', isSelf: true, targetRank: 'member', moderation: false });
    fireEvent.click(screen.getByRole('menuitem', { name: /Ник и цвет на сервере/ }));
    expect(screen.getByRole('dialog', { name: 'Оформление на сервере' })).toBeInTheDocument();
  });
});
