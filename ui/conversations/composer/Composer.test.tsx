import { act, fireEvent, render, screen, within } from '@testing-library/react';
import type {
  ChannelRecord,
  MemberRecord,
  MessageRecord,
  ServerRank,
} from '../../core/store/records';
import { AppStoreProvider } from '../../core/store/storeContext';
import { ME, startTestGateway } from '../../app/testing/gatewayHarness';
import { channel, member, message, server } from '../../core/testing/records';
import { ChatPanel } from '../chat/ChatPanel';
import type { ChatHost } from './chatHost';
import { groupByRoom } from '../../core/store/roomMessages';

const NOW = new Date(2025, 0, 15, 12, 0, 0).getTime();
const ROOM = 'general';

interface PanelOptions {
  messages?: MessageRecord[];
  members?: MemberRecord[];
  myRole?: ServerRank;
  writeRole?: ChannelRecord['writeRole'];
  host?: ChatHost;
}

let stopGateway: () => void;

/** Points at a message and presses its reply button, which shows only then. */
function replyTo(row: HTMLElement) {
  fireEvent.mouseEnter(row);
  fireEvent.click(within(row).getByRole('button', { name: 'Ответить' }));
}

/**
 * A chat panel for "general" of the active server "s1", signed in as ME, with a live gateway
 * on a fake socket: typing signals go out on it and the service's events come in on it.
 */
function renderPanel({
  messages = [],
  members = [],
  myRole = 'member',
  writeRole,
  host = { send: vi.fn(() => true), edit: vi.fn(() => true), remove: vi.fn(() => true) },
}: PanelOptions = {}) {
  const gateway = startTestGateway({
    // History and pins stay unanswered: these tests are about the composer.
    getMessages: () => new Promise(() => undefined),
    getPinnedMessages: () => new Promise(() => undefined),
  });
  stopGateway = gateway.stop;
  const socket = gateway.signInLive(ME);
  const { store } = gateway;
  store.setState({
    servers: [
      {
        ...server('s1', [
          { ...channel(ROOM), writeRole },
          channel('games'),
          channel('lounge', 'voice'),
        ]),
        myRole,
      },
    ],
    activeServerId: 's1',
    activeRoom: ROOM,
    serverMembers: { s1: members },
    messagesByRoom: groupByRoom(messages),
  });
  const panelIn = (roomId: string) => (
    <AppStoreProvider store={store}>
      <ChatPanel roomId={roomId} host={host} />
    </AppStoreProvider>
  );
  const view = render(panelIn(ROOM));
  const input = () => screen.getByRole('textbox', { name: 'Сообщение' });
  return {
    store,
    socket,
    host,
    input,
    type: (text: string) => fireEvent.change(input(), { target: { value: text } }),
    submit: () => fireEvent.submit(input()),
    showRoom: (roomId: string) => view.rerender(panelIn(roomId)),
    typingSignals: () => socket.sent.filter(({ type }) => type === 'Typing'),
    row: (id: string) =>
      document.querySelector<HTMLElement>(`[data-message-id="${id}"]`) as HTMLElement,
    banners: () => Array.from(document.querySelectorAll('.composer-banner'), (b) => b.textContent),
  };
}

function later(ms: number) {
  act(() => vi.advanceTimersByTime(ms));
}

function openMenuOn(row: HTMLElement) {
  fireEvent.contextMenu(row, { clientX: 5, clientY: 5 });
  return screen.getByRole('menu');
}

const own = message('mine', ROOM, { userId: ME.id, isSelf: true, text: 'моё', timestamp: NOW - 2 });
const theirs = message('theirs', ROOM, { text: 'чужое '.repeat(20), timestamp: NOW - 1 });

beforeEach(() => {
  vi.useFakeTimers({ now: NOW });
});

afterEach(() => {
  stopGateway();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('typing signal', () => {
  it('goes out on the first keystroke, then only after more than 2.5 s, and never for spaces', () => {
    const { type, typingSignals } = renderPanel();

    type('   ');
    expect(typingSignals()).toEqual([]);
    type('п');
    expect(typingSignals()).toEqual([{ type: 'Typing', channel_id: ROOM }]);
    later(2_500);
    type('пр');
    expect(typingSignals()).toHaveLength(1);
    later(1);
    type('при');
    expect(typingSignals()).toHaveLength(2);
  });

  it('goes out at once on the first keystroke after a send', () => {
    const { type, submit, typingSignals } = renderPanel();

    type('раз');
    submit();
    type('д');
    expect(typingSignals()).toHaveLength(2);
  });
});

describe('sending', () => {
  it('sends the trimmed text, then empties the input; a text that could not go out stays', () => {
    const send = vi.fn().mockReturnValueOnce(false).mockReturnValueOnce(true);
    const { type, submit, input } = renderPanel({ host: { send } });

    type('  привет  ');
    expect(screen.getByRole('button', { name: 'Отправить' })).toBeInTheDocument();
    submit();
    expect(input()).toHaveValue('  привет  ');
    submit();
    expect(send).toHaveBeenLastCalledWith('привет', undefined);
    expect(input()).toHaveValue('');
    expect(screen.queryByRole('button', { name: 'Отправить' })).not.toBeInTheDocument();
    submit();
    expect(send).toHaveBeenCalledTimes(2);
  });

  it('answers the reply target and clears it; the banner shows its stored author and text', () => {
    const { type, submit, host, row, banners } = renderPanel({ messages: [theirs] });

    replyTo(row('theirs'));
    expect(row('theirs')).toHaveClass('chat-message--reply-target');
    expect(banners()).toEqual([`В ответ на Bo: ${theirs.text.slice(0, 60)}`]);
    type('да');
    submit();

    expect(host.send).toHaveBeenCalledWith('да', 'theirs');
    expect(banners()).toEqual([]);
    expect(row('theirs')).not.toHaveClass('chat-message--reply-target');
  });

  it('appends a picked emoji to the text and closes the picker', () => {
    const { type, input } = renderPanel();

    type('ура');
    fireEvent.click(screen.getByRole('button', { name: 'Эмодзи' }));
    fireEvent.click(within(screen.getByRole('dialog')).getByRole('button', { name: '😂' }));

    expect(input()).toHaveValue('ура😂');
    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
  });
});

describe('a change of room', () => {
  it('closes the emoji picker and forgets the reply target; the text stays', () => {
    const { type, input, row, banners, showRoom } = renderPanel({ messages: [theirs] });
    replyTo(row('theirs'));
    type('черновик');
    fireEvent.click(screen.getByRole('button', { name: 'Эмодзи' }));

    showRoom('games');

    expect(screen.queryByRole('dialog')).not.toBeInTheDocument();
    expect(banners()).toEqual([]);
    expect(input()).toHaveValue('черновик');
  });
});

describe('suggestions', () => {
  const members = [
    member('m-anna', { name: 'Anna' }),
    member('m-ivan', { name: 'global', serverNick: 'IVAN' }),
    member('m-bo', { name: 'Bo' }),
  ];

  it('lists members containing the query and completes the picked one with a typing signal', () => {
    const { type, input, typingSignals } = renderPanel({ members });

    type('hi @an');
    const list = screen.getByRole('listbox', { name: 'Подсказки' });
    const rows = within(list).getAllByRole('option');
    expect(rows.map((row) => row.getAttribute('aria-label'))).toEqual(['@Anna', '@IVAN']);
    fireEvent.click(within(list).getByRole('option', { name: '@Anna' }));

    expect(input()).toHaveValue('hi @Anna ');
    expect(screen.queryByRole('listbox')).not.toBeInTheDocument();
    // The keystrokes' signal and the pick's, with no wait between them.
    expect(typingSignals()).toHaveLength(2);
  });

  it('completes "#general" and collapses the runs of white space', () => {
    const { type, input } = renderPanel();

    type('a   b #g');
    fireEvent.click(screen.getByRole('option', { name: '#general' }));

    expect(input()).toHaveValue('a b #general ');
  });
});

describe('who may write', () => {
  it.each([
    ['a member', 'member', undefined, false],
    ['a moderator', 'moderator', undefined, true],
    ['the owner by the server record', 'owner', undefined, true],
    ['the owner by id', 'member', ME.id, true],
  ] as const)('in a moderators-only channel, %s may write: %s', (_who, myRole, ownerId, may) => {
    const { store, type, input } = renderPanel({ myRole, writeRole: 'moderator' });
    if (ownerId) {
      act(() =>
        store.setState(({ servers }) => ({
          servers: servers.map((s) => ({ ...s, ownerId })),
        })),
      );
    }

    type('текст');
    const notice = screen.queryByText('У вас нет права писать в этом канале');
    expect(notice !== null).toBe(!may);
    expect(input()).toHaveProperty('disabled', !may);
    expect(input()).toHaveAttribute('placeholder', may ? 'Написать...' : 'Чтение...');
    expect(screen.getByRole('button', { name: 'Эмодзи' })).toHaveProperty('disabled', !may);
    expect(screen.queryByRole('button', { name: 'Отправить' }) !== null).toBe(may);
  });
});

describe('editing', () => {
  it('takes the own text into the input and dims the message; closing sends nothing', () => {
    const { input, row, host, banners } = renderPanel({ messages: [own] });

    fireEvent.click(
      within(openMenuOn(row('mine'))).getByRole('menuitem', { name: 'Редактировать сообщение' }),
    );
    expect(input()).toHaveValue('моё');
    expect(input()).toHaveAttribute('placeholder', 'Отредактируйте текст...');
    expect(row('mine')).toHaveClass('chat-message--editing');
    expect(banners()).toEqual(['Редактирование сообщения...']);

    fireEvent.click(screen.getByRole('button', { name: 'Отменить редактирование' }));
    expect(input()).toHaveValue('');
    expect(row('mine')).not.toHaveClass('chat-message--editing');
    expect(banners()).toEqual([]);
    expect(host.send).not.toHaveBeenCalled();
    expect(host.edit).not.toHaveBeenCalled();
  });

  it('after a reply, sends the edit without the reply and drops the reply banner', () => {
    const { type, submit, row, host, banners } = renderPanel({ messages: [own, theirs] });

    replyTo(row('theirs'));
    fireEvent.click(
      within(openMenuOn(row('mine'))).getByRole('menuitem', { name: 'Редактировать сообщение' }),
    );
    expect(banners()).toHaveLength(2);
    type('моё, исправленное');
    submit();

    expect(host.edit).toHaveBeenCalledExactlyOnceWith('mine', 'моё, исправленное');
    expect(host.send).not.toHaveBeenCalled();
    expect(banners()).toEqual([]);
    expect(row('mine')).not.toHaveClass('chat-message--editing');
  });

  it('replying ends an edit and keeps the typed text', () => {
    const { input, row, banners } = renderPanel({ messages: [own, theirs] });

    fireEvent.click(
      within(openMenuOn(row('mine'))).getByRole('menuitem', { name: 'Редактировать сообщение' }),
    );
    replyTo(row('theirs'));

    expect(input()).toHaveValue('моё');
    expect(banners()).toHaveLength(1);
    expect(row('mine')).not.toHaveClass('chat-message--editing');
  });
});

describe('typing indicator', () => {
  const indicator = () => document.querySelector('.typing-indicator') as HTMLElement;
  const typing = (userId: string, name: string) => ({
    type: 'Typing',
    channel_id: ROOM,
    user_id: userId,
    name,
    at: Date.now(),
  });

  it('names A and B with "печатают", then only A with "печатает" once B’s message arrives', () => {
    const { socket } = renderPanel({
      members: [member('a', { name: 'Аня', roleColor: '#ff0000' }), member('b', { name: 'Боря' })],
    });

    act(() => {
      socket.deliver(typing('a', 'Аня'));
      socket.deliver(typing('b', 'Боря'));
    });
    expect(indicator()).toHaveTextContent('Аня, Боря печатают...');
    expect(within(indicator()).getByText('Аня')).toHaveStyle({ color: '#ff0000' });

    act(() =>
      socket.deliver({
        type: 'ChatMessage',
        id: 'b1',
        user_id: 'b',
        text: 'я тут',
        channel_id: ROOM,
        timestamp: NOW,
      }),
    );
    expect(indicator()).toHaveTextContent(/^Аня печатает\.\.\.$/);
  });

  it('leaves out the user and marks 5 s old or more by the panel clock, even never removed', () => {
    const { store } = renderPanel();
    act(() => {
      store.getState().setTypingUser(ROOM, 'old', { name: 'Старый', avatar: '', at: NOW - 6_000 });
      store.getState().setTypingUser(ROOM, ME.id, { name: ME.name, avatar: '', at: NOW });
      store
        .getState()
        .setTypingUser(ROOM, 'fresh', { name: 'Свежий', avatar: '', at: NOW - 1_000 });
    });
    expect(indicator()).toHaveTextContent(/^Свежий печатает\.\.\.$/);

    later(4_000);
    expect(indicator()).toHaveTextContent('');
  });
});

describe('message entries of the member menu', () => {
  const entries = (menu: HTMLElement) =>
    within(menu)
      .getAllByRole('menuitem')
      .map((entry) => entry.textContent);

  it.each([
    [
      'an own message',
      'member',
      own,
      ['Просмотр профиля', 'Редактировать сообщение', 'Удалить сообщение', 'Копировать ID'],
    ],
    [
      'another’s message, as a member',
      'member',
      theirs,
      ['Просмотр профиля', 'Добавить в друзья', 'Копировать ID'],
    ],
    [
      'another’s message, as a moderator',
      'moderator',
      theirs,
      ['Просмотр профиля', 'Удалить сообщение', 'Добавить в друзья', 'Копировать ID'],
    ],
  ] as const)('on %s: %j', (_case, myRole, target, expected) => {
    const { row } = renderPanel({ myRole, messages: [target] });

    expect(entries(openMenuOn(row(target.id)))).toEqual(expected);
  });

  it('offers neither edit nor delete where the host has neither, as in a voice channel chat; the owner still pins', () => {
    const { row } = renderPanel({
      myRole: 'owner',
      messages: [own],
      host: { send: vi.fn(() => true) },
    });

    expect(entries(openMenuOn(row('mine')))).toEqual([
      'Просмотр профиля',
      'Закрепить сообщение',
      'Копировать ID',
    ]);
  });

  it('deletes at once, without a question, and closes the menu', () => {
    const { row, host } = renderPanel({ myRole: 'moderator', messages: [theirs] });

    fireEvent.click(
      within(openMenuOn(row('theirs'))).getByRole('menuitem', { name: 'Удалить сообщение' }),
    );

    expect(host.remove).toHaveBeenCalledExactlyOnceWith('theirs');
    expect(screen.queryByRole('menu')).not.toBeInTheDocument();
  });
});
