import { act, fireEvent, render, screen, within } from '@testing-library/react';
import type { MessageRecord } from '../../core/store/records';
import { AppStoreProvider } from '../../core/store/storeContext';
import { ME } from '../../app/testing/gatewayHarness';
import { channel, member, message, server, allMessages } from '../../core/testing/records';
import { createTestStore } from '../../app/testing/testStore';
import { ChatPanel } from '../chat/ChatPanel';
import { groupByRoom } from '../../core/store/roomMessages';

const al = { id: 'me', name: 'Al', avatar: '' };

/** The panel takes store changes once per animation frame. */
const nextFrame = () => act(() => new Promise((resolve) => requestAnimationFrame(resolve)));

/** The channel "general" of the active server, signed in as ME; "m1" carries two reactions. */
async function renderPanel() {
  const addReaction = vi.fn(() => Promise.resolve({}));
  const removeReaction = vi.fn(() => Promise.resolve({}));
  const store = createTestStore({
    api: {
      getMessages: () => new Promise(() => undefined),
      getPinnedMessages: () => new Promise(() => undefined),
      addReaction,
      removeReaction,
    },
  });
  const messages: MessageRecord[] = [
    message('m1', 'general', {
      reactions: {
        '👍': {
          emoji: '👍',
          count: 3,
          me: true,
          users: [
            { id: 'u2', name: 'stored Bo', avatar: '' },
            al,
            { id: 'u9', name: 'Gone', avatar: '' },
          ],
        },
        '🎉': { emoji: '🎉', count: 30, me: false, users: [] },
      },
    }),
    message('m2', 'general', { timestamp: 2000 }),
  ];
  store.setState({
    currentUser: ME,
    servers: [server('s1', [channel('general')])],
    activeServerId: 's1',
    activeRoom: 'general',
    serverMembers: {
      s1: [member('u2', { name: 'Bo', serverNick: 'Боря' }), member('me', { name: 'Al' })],
    },
    messagesByRoom: groupByRoom(messages),
  });
  render(
    <AppStoreProvider store={store}>
      <ChatPanel roomId="general" host={{ send: () => true }} />
    </AppStoreProvider>,
  );
  await nextFrame();
  const row = (id: string) =>
    document.querySelector<HTMLElement>(`[data-message-id="${id}"]`) as HTMLElement;
  return { store, addReaction, removeReaction, row };
}

const chip = (row: HTMLElement, emoji: string) =>
  within(row).getByRole('button', { name: new RegExp(`^${emoji}`) });
const actionsOf = (row: HTMLElement) =>
  Array.from(row.querySelectorAll<HTMLButtonElement>('.reaction-row__action'));
const addButton = (row: HTMLElement) =>
  within(row).getByRole('button', { name: 'Добавить реакцию' });
// Pointing is told by mouseover and mouseout, as React hears a pointer entering and leaving.
const pointAt = (row: HTMLElement) => fireEvent.mouseOver(row);
const pointAway = (row: HTMLElement) => fireEvent.mouseOut(row);

describe('reaction row', () => {
  it('draws a chip per reaction, named by who reacted, highlighted for the own one', async () => {
    const { row } = await renderPanel();

    const thumbs = chip(row('m1'), '👍');
    expect(thumbs).toHaveTextContent('👍3');
    expect(thumbs).toHaveAttribute('title', 'Боря, Al, Gone');
    expect(thumbs).toHaveAttribute('aria-pressed', 'true');
    const party = chip(row('m1'), '🎉');
    expect(party).toHaveAttribute('title', '🎉');
    expect(party).toHaveAttribute('aria-pressed', 'false');
  });

  it('draws nothing under a message without reactions until it is pointed at', async () => {
    const { row } = await renderPanel();
    expect(row('m2').querySelector('.reaction-row')).toBeNull();

    pointAt(row('m2'));
    expect(actionsOf(row('m2')).map((button) => button.title)).toEqual([
      'Ответить',
      'Добавить реакцию',
    ]);
    pointAway(row('m2'));
    expect(row('m2').querySelector('.reaction-row')).toBeNull();
  });

  it('a chip click takes the own reaction back at once', async () => {
    const { row, removeReaction } = await renderPanel();
    fireEvent.click(chip(row('m1'), '👍'));
    expect(removeReaction).toHaveBeenCalledWith('m1', '👍');
    await nextFrame();
    expect(chip(row('m1'), '👍')).toHaveTextContent('👍2');
    expect(chip(row('m1'), '👍')).toHaveAttribute('aria-pressed', 'false');
  });

  it('keeps one picker open per panel; choosing an emoji reacts with it and closes it', async () => {
    const { row, addReaction, store } = await renderPanel();
    const openPicker = (id: string) => {
      pointAt(row(id));
      fireEvent.click(addButton(row(id)));
    };

    openPicker('m1');
    expect(screen.getByRole('dialog', { name: 'Реакция' })).toHaveTextContent('Реакция');
    pointAway(row('m1'));
    // The button stays while its picker is open.
    expect(addButton(row('m1'))).toHaveAttribute('aria-expanded', 'true');

    openPicker('m2');
    expect(screen.getAllByRole('dialog')).toHaveLength(1);
    expect(addButton(row('m2'))).toHaveAttribute('aria-expanded', 'true');
    pointAway(row('m1'));
    expect(row('m1').querySelector('.reaction-row__action')).toBeNull();

    fireEvent.click(within(screen.getByRole('dialog')).getByRole('button', { name: '😂' }));
    expect(addReaction).toHaveBeenCalledWith('m2', '😂');
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(allMessages(store.getState().messagesByRoom)[1]?.reactions?.['😂']).toMatchObject({
      count: 1,
      me: true,
    });
  });

  it('the add button closes its own open picker', async () => {
    const { row } = await renderPanel();
    pointAt(row('m2'));
    fireEvent.click(addButton(row('m2')));
    expect(screen.getByRole('dialog')).toBeInTheDocument();
    fireEvent.click(addButton(row('m2')));
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});
