import { act, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { AppStoreProvider } from '../../core/store/storeContext';
import { createTestStore } from '../../app/testing/testStore';
import { UserPanel } from './UserPanel';

function renderPanel(onOpenSettings?: () => void) {
  const store = createTestStore();
  const sent = vi.fn();
  store.setState({
    currentUser: { id: 'u1', name: 'Ann', avatar: '', avatarFrame: '', banner: '' },
    sendWsMessage: sent,
  });
  render(
    <AppStoreProvider store={store}>
      <UserPanel onOpenSettings={onOpenSettings} />
    </AppStoreProvider>,
  );
  return { store, sent, user: userEvent.setup() };
}

/** The line under the name; it toggles the status menu. */
const statusLine = () => screen.getByTitle('Сменить статус');

describe('UserPanel', () => {
  it('sends every keystroke of the custom status and clears it with "Убрать статус"', async () => {
    const { store, sent, user } = renderPanel();
    await user.click(statusLine());
    await user.type(screen.getByRole('textbox', { name: 'Кастомный статус' }), 'обед!');

    expect(sent.mock.calls.map(([frame]) => frame)).toEqual(
      ['о', 'об', 'обе', 'обед', 'обед!'].map((text) => ({
        type: 'SetCustomStatus',
        custom_status: text,
      })),
    );
    expect(statusLine()).toHaveTextContent('«обед!»');

    await user.click(screen.getByRole('button', { name: 'Убрать статус' }));
    expect(store.getState().myCustomStatus).toBe('');
    expect(screen.queryByRole('button', { name: 'Убрать статус' })).toBeNull();

    await user.type(screen.getByRole('textbox', { name: 'Кастомный статус' }), '{Enter}');
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('sets a status from the menu, marks the current one and closes', async () => {
    const { store, sent, user } = renderPanel();
    await user.click(statusLine());
    expect(screen.getByRole('radio', { name: 'в сети' })).toHaveAttribute('aria-checked', 'true');

    await user.click(screen.getByRole('radio', { name: 'не беспокоить' }));
    expect(store.getState().myStatus).toBe('dnd');
    expect(sent).toHaveBeenCalledWith({ type: 'SetStatus', status: 'dnd' });
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(statusLine()).toHaveTextContent('не беспокоить');
  });

  it('closes the menu on a press outside it', async () => {
    const { user } = renderPanel();
    await user.click(statusLine());
    await user.click(document.body);
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('opens the own profile from the name, and the settings from the gear', async () => {
    const openSettings = vi.fn();
    const { store, user } = renderPanel(openSettings);
    await user.click(screen.getByText('Ann'));
    expect(store.getState().viewProfileId).toBe('u1');
    act(() => store.getState().setViewProfileId(null));
    await user.click(screen.getByRole('button', { name: 'Настройки' }));
    expect(openSettings).toHaveBeenCalledOnce();
  });
});
