import { fireEvent, render, screen, within } from '@testing-library/react';
import type { ServiceApi } from '../../core/service/serviceApi';
import type { ServerRank } from '../../core/store/records';
import { AppStoreProvider } from '../../core/store/storeContext';
import { server } from '../../core/testing/records';
import { createTestStore } from '../../app/testing/testStore';
import { ServerSettingsDialog } from './ServerSettingsDialog';

const members = [
  { id: 'owner', nickname: 'Olga', role: 'owner' },
  { id: 'me', nickname: 'Max', role: 'moderator' },
  { id: 'mod2', nickname: 'Mira', role: 'moderator' },
  { id: 'c', nickname: 'Cid', role: 'member', timeoutUntil: Date.now() + 60_000 },
  { id: 'd', nickname: 'Dan', role: 'member', timeoutUntil: Date.now() - 60_000 },
];

function openDialog(myRole: ServerRank, api: Partial<ServiceApi> = {}) {
  const store = createTestStore({
    api: { getServerMembers: () => Promise.resolve({ members }), ...api },
  });
  store.setState({
    currentUser: { id: 'me', name: 'Max', avatar: '', avatarFrame: '', banner: '' },
  });
  render(
    <AppStoreProvider store={store}>
      <ServerSettingsDialog server={{ ...server('s1'), myRole }} onClose={() => undefined} />
    </AppStoreProvider>,
  );
  return store;
}

describe('ServerSettingsDialog', () => {
  it('shows a moderator the moderator tabs and line, without "Роли"', () => {
    openDialog('moderator');
    expect(screen.getAllByRole('tab').map((tab) => tab.textContent)).toEqual([
      'Общие',
      'Участники',
      'Баны',
      'Журнал',
    ]);
    expect(screen.getByText('Вы модератор этого сервера')).toBeInTheDocument();
  });

  it('gives a moderator no time-out or kick on the owner or another moderator', async () => {
    openDialog('moderator');
    fireEvent.click(screen.getByRole('tab', { name: 'Участники' }));
    const row = async (name: string) =>
      (await screen.findByText(name, { exact: false })).closest('li') as HTMLElement;

    expect(await screen.findByRole('tab', { name: 'Участники (5)' })).toBeInTheDocument();
    for (const name of ['Olga', 'Mira']) {
      expect(within(await row(name)).queryAllByRole('button')).toEqual([]);
    }
    expect(within(await row('Max')).getByText('(вы)', { exact: false })).toBeInTheDocument();
    const timedOut = await row('Cid');
    expect(within(timedOut).getByText('Тайм-аут')).toBeInTheDocument();
    expect(within(timedOut).getByRole('button', { name: 'Снять тайм-аут' })).toBeInTheDocument();
    const expired = await row('Dan');
    expect(within(expired).queryByText('Тайм-аут')).not.toBeInTheDocument();
    expect(within(expired).getByRole('button', { name: 'Тайм-аут 10 минут' })).toBeInTheDocument();
    expect(within(expired).getByRole('button', { name: 'Выгнать' })).toBeInTheDocument();
  });

  it('asks before a kick and removes the row on yes', async () => {
    const kickMember = vi.fn(() => Promise.resolve({}));
    openDialog('owner', { kickMember });
    fireEvent.click(screen.getByRole('tab', { name: 'Участники' }));
    const dan = (await screen.findByText('Dan')).closest('li') as HTMLElement;

    fireEvent.click(within(dan).getByRole('button', { name: 'Выгнать' }));
    expect(screen.getByText('Выгнать Dan с сервера?')).toBeInTheDocument();
    fireEvent.click(screen.getByRole('button', { name: 'Да' }));

    await vi.waitFor(() => expect(screen.queryByText('Dan')).not.toBeInTheDocument());
    expect(kickMember).toHaveBeenCalledExactlyOnceWith('s1', 'd');
  });
});
