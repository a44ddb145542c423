import { act, fireEvent, render, screen, within } from '@testing-library/react';
import type { MessagesReply } from '../../core/service/api/messages';
import type { MemberRecord, MessageRecord } from '../../core/store/records';
import { AppStoreProvider } from '../../core/store/storeContext';
import { ME } from '../../app/testing/gatewayHarness';
import { channel, member, message, server } from '../../core/testing/records';
import { createTestStore } from '../../app/testing/testStore';
import { ChatPanel } from './ChatPanel';
import { OLDER_PAGE_SIZE } from './historySlice';
import { FIRST_DRAWN_ROWS, ROWS_PER_FRAME } from './useProgressiveRows';
import { groupByRoom } from '../../core/store/roomMessages';

/** A pending reply the test settles. */
function deferred<T>() {
  let settle!: { resolve(value: T): void; reject(error: Error): void };
  const promise = new Promise<T>((resolve, reject) => (settle = { resolve, reject }));
  return { promise, ...settle };
}

interface PanelOptions {
  messages?: MessageRecord[];
  members?: MemberRecord[];
  getMessages?: (...args: unknown[]) => Promise<MessagesReply>;
}

/** A panel for the channel "general" of the active server "s1", signed in as ME. */
function renderPanel({ messages = [], members = [], getMessages }: PanelOptions = {}) {
  const fetchPage = vi.fn(getMessages ?? (() => Promise.resolve({ messages: [], has_more: true })));
  const store = createTestStore({
    api: { getMessages: fetchPage, getPinnedMessages: () => Promise.resolve({ pinned: [] }) },
  });
  store.setState({
    currentUser: ME,
    servers: [server('s1', [channel('general'), channel('Random'), channel('lounge', 'voice')])],
    activeServerId: 's1',
    activeRoom: 'general',
    serverMembers: { s1: members },
    messagesByRoom: groupByRoom(messages),
  });
  const host = { send: vi.fn(() => true) };
  const view = render(
    <AppStoreProvider store={store}>
      <ChatPanel roomId="general" host={host} />
    </AppStoreProvider>,
  );
  const rows = () => Array.from(view.container.querySelectorAll<HTMLElement>('.chat-message'));
  const scroller = view.container.querySelector('.chat-panel__scroller') as HTMLElement;
  return { store, fetchPage, rows, scroller };
}

/** Lets pending replies settle and the list take the store's messages on the next frame. */
async function settle() {
  await act(async () => {
    await new Promise((resolve) => setTimeout(resolve, 0));
    await new Promise((resolve) => requestAnimationFrame(resolve));
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
}

/** 09:mm local time on a day of 2024. */
function at(minute: number) {
  return new Date(2024, 0, 1, 9, minute).getTime();
}

afterEach(() => vi.restoreAllMocks());

describe('ChatPanel drawing', () => {
  it('groups by author only: A(3) B(1) A(2), avatar at each group end, name at each start', async () => {
    const authors = ['a', 'a', 'a', 'b', 'a', 'a'];
    const { rows } = renderPanel({
      members: [member('a', { serverNick: 'Аня', roleColor: '#ff0000' }), member('b')],
      messages: authors.map((userId, i) =>
        message(`m${i + 1}`, 'general', {
          userId,
          name: `stored ${userId}`,
          timestamp: at(i * 90),
        }),
      ),
    });
    await settle();

    const drawn = rows().map((row) => ({
      name: row.querySelector('.chat-message__author')?.textContent ?? null,
      avatar: row.querySelector('.avatar') !== null,
    }));
    expect(drawn).toEqual([
      { name: 'Аня', avatar: false },
      { name: null, avatar: false },
      { name: null, avatar: true },
      { name: 'b', avatar: true },
      { name: 'Аня', avatar: false },
      { name: null, avatar: true },
    ]);
    expect(rows()[0]?.querySelector('.chat-message__author')).toHaveStyle({ color: '#ff0000' });
    expect(screen.getByText('6 сообщений')).toBeInTheDocument();
  });

  it('opens a long room with its newest messages, then puts the older ones on top', async () => {
    const count = FIRST_DRAWN_ROWS + 2 * ROWS_PER_FRAME;
    const messages = Array.from({ length: count }, (_, i) =>
      message(`m${String(i).padStart(4, '0')}`, 'general', { timestamp: i }),
    );
    const { rows } = renderPanel({ messages });

    expect(rows()).toHaveLength(FIRST_DRAWN_ROWS);
    expect(rows().at(-1)?.dataset.messageId).toBe(messages.at(-1)?.id);
    await settle();
    await settle();
    await settle();
    expect(rows()).toHaveLength(count);
    expect(rows()[0]?.dataset.messageId).toBe('m0000');
  });

  it('names authors who are not members by the stored name, without colour', async () => {
    const { rows } = renderPanel({ messages: [message('m1', 'general', { name: 'Гость' })] });
    await settle();

    const author = rows()[0]?.querySelector('.chat-message__author') as HTMLElement;
    expect(author).toHaveTextContent('Гость');
    expect(author.style.color).toBe('');
  });

  it.each([
    ['a reader at the same millisecond', { u2: at(0) }, '✓✓'],
    ['a reader one millisecond short', { u2: at(0) - 1 }, '✓'],
    ['only the user themself', { me: at(5) }, '✓'],
  ])('marks an own message read by %s with %s', async (_case, readers, ticks) => {
    const { store, rows } = renderPanel({
      messages: [message('m1', 'general', { userId: 'me', isSelf: true, timestamp: at(0) })],
    });
    act(() => store.setState({ roomReads: { general: readers } }));
    await settle();

    expect(rows()[0]?.querySelector('.chat-message__ticks')).toHaveTextContent(ticks);
    expect(rows()[0]?.querySelector('time')).toHaveTextContent('09:00');
  });

  it('draws a message text as text, never as markup, with its line breaks', async () => {
    const text = '<img src=x onerror="alert(1)">\nвторая строка';
    const { rows } = renderPanel({ messages: [message('m1', 'general', { text })] });
    await settle();

    const body = rows()[0]?.querySelector('.chat-message__text') as HTMLElement;
    expect(body.querySelector('img')).toBeNull();
    expect(body.textContent).toBe(text);
  });

  it('heads a reply with the answered author and text, or "…" when it is not loaded', async () => {
    const scrollIntoView = vi.fn();
    const animate = vi.fn();
    Element.prototype.scrollIntoView = scrollIntoView;
    Element.prototype.animate = animate;
    const { rows } = renderPanel({
      members: [member('u2', { serverNick: 'Бо' })],
      messages: [
        message('q', 'general', { text: 'x'.repeat(70), timestamp: at(0) }),
        message('r1', 'general', { userId: 'me', isSelf: true, replyTo: 'q', timestamp: at(1) }),
        message('r2', 'general', { userId: 'me', isSelf: true, replyTo: 'gone', timestamp: at(2) }),
      ],
    });
    await settle();

    const [loaded, missing] = rows().flatMap((row) =>
      Array.from(row.querySelectorAll('.chat-message__reply')),
    );
    expect(loaded).toHaveTextContent(`Бо${'x'.repeat(60)}`);
    expect(loaded).toHaveAttribute('title', 'В ответ на Бо');
    expect(missing).toHaveTextContent('Ответ…');
    expect(missing).toHaveAttribute('title', 'Ответ на сообщение');

    fireEvent.click(missing as HTMLElement);
    expect(scrollIntoView).not.toHaveBeenCalled();
    fireEvent.click(loaded as HTMLElement);
    expect(scrollIntoView).toHaveBeenCalledWith({ block: 'center', behavior: 'smooth' });
    expect(animate.mock.contexts).toEqual([rows()[0]]);
    expect(animate).toHaveBeenCalledWith(
      expect.any(Array),
      expect.objectContaining({ duration: 1400 }),
    );
  });
});

describe('ChatPanel text formatting', () => {
  const thirtyLetters = 'абвгдеёжзийклмнопрстуфхцчшщъыь';

  /** The formatted text as a list of pieces: plain text, links, chips and unmatched names. */
  function pieces(row: HTMLElement | undefined): string[] {
    const text = row?.querySelector('.chat-message__text');
    return Array.from(text?.childNodes ?? [])
      .map((node) => {
        if (node instanceof HTMLAnchorElement) return `link ${node.getAttribute('href')}`;
        if (node instanceof HTMLButtonElement) return `chip ${node.textContent}`;
        if (node instanceof HTMLElement)
          return node.className.includes('spacer')
            ? ''
            : `plain-${node.className.replace('chat-text__', '')} ${node.textContent}`;
        return `text ${node.textContent}`;
      })
      .filter(Boolean);
  }

  it.each([
    [
      'see https://example.com/a?b=1 now',
      ['text see ', 'link https://example.com/a?b=1', 'text  now'],
    ],
    ['hi @anna!', ['text hi ', 'chip @anna', 'text !']],
    ['hi @Nobody', ['text hi ', 'plain-mention @Nobody']],
    [
      `@${thirtyLetters}`,
      [`plain-mention @${thirtyLetters.slice(0, 24)}`, `text ${thirtyLetters.slice(24)}`],
    ],
    ['go to #Random', ['text go to ', 'chip #Random']],
    ['go to #random', ['text go to ', 'plain-channel-missing #random']],
    ['voice #lounge', ['text voice ', 'chip #lounge']],
    [
      'mail a@b, not a link: ftp://x',
      ['text mail a', 'plain-mention @b', 'text , not a link: ftp://x'],
    ],
  ])('formats %j', async (text, expected) => {
    const { rows } = renderPanel({
      members: [member('m-anna', { name: 'Global', serverNick: 'Anna' })],
      messages: [message('m1', 'general', { text })],
    });
    await settle();

    expect(pieces(rows()[0])).toEqual(expected);
  });

  it('opens the profile of a mentioned member and the referenced channel', async () => {
    const { store } = renderPanel({
      members: [member('m-anna', { serverNick: 'Anna' })],
      messages: [message('m1', 'general', { text: '@ANNA #Random' })],
    });
    await settle();

    fireEvent.click(screen.getByRole('button', { name: '@ANNA' }));
    expect(store.getState().viewProfileId).toBe('m-anna');
    fireEvent.click(screen.getByRole('button', { name: '#Random' }));
    expect(store.getState().activeRoom).toBe('Random');
  });
});

describe('ChatPanel history', () => {
  it('shows the empty-room text until messages come, and the banner with a retry on failure', async () => {
    const first = deferred<MessagesReply>();
    const second = deferred<MessagesReply>();
    const { fetchPage } = renderPanel({
      getMessages: vi.fn().mockReturnValueOnce(first.promise).mockReturnValueOnce(second.promise),
    });
    expect(screen.getByText('Пока нет сообщений в этом канале')).toBeInTheDocument();
    expect(screen.getByText('Напишите первым!')).toBeInTheDocument();
    vi.spyOn(console, 'error').mockImplementation(() => undefined);

    first.reject(new Error('offline'));
    await settle();
    const banner = screen.getByRole('alert');
    expect(banner).toHaveTextContent('Не удалось загрузить историю сообщений');
    expect(screen.queryByText('Пока нет сообщений в этом канале')).not.toBeInTheDocument();

    fireEvent.click(within(banner).getByRole('button', { name: 'Повторить' }));
    expect(screen.queryByRole('alert')).not.toBeInTheDocument();
    second.resolve({ messages: [{ id: 'm1', user_id: 'u2', text: 'привет', timestamp: 1 }] });
    await settle();

    expect(fetchPage).toHaveBeenNthCalledWith(2, 'general');
    expect(screen.getByText('привет')).toBeInTheDocument();
    expect(screen.getByText('1 сообщений')).toBeInTheDocument();
  });

  it('near the top asks once for the 50 messages before the oldest, and not while one loads', async () => {
    const older = deferred<MessagesReply>();
    const getMessages = vi
      .fn()
      .mockResolvedValueOnce({ messages: [], has_more: true })
      .mockReturnValueOnce(older.promise);
    const { fetchPage, scroller } = renderPanel({
      getMessages,
      messages: [
        message('m2', 'general', { timestamp: 20 }),
        message('m3', 'general', { timestamp: 30 }),
      ],
    });
    await settle();

    scroller.scrollTop = 10;
    fireEvent.scroll(scroller);
    fireEvent.scroll(scroller);
    expect(screen.getByText('Загрузка истории...')).toBeInTheDocument();
    expect(screen.queryByRole('button', { name: 'Загрузить раньше' })).not.toBeInTheDocument();

    older.resolve({
      messages: [{ id: 'm1', text: 'самое старое', timestamp: 10 }],
      has_more: false,
    });
    await settle();
    fireEvent.scroll(scroller);

    expect(fetchPage).toHaveBeenCalledTimes(2);
    expect(fetchPage).toHaveBeenLastCalledWith('general', { limit: OLDER_PAGE_SIZE, before: 'm2' });
    expect(screen.getByText('самое старое')).toBeInTheDocument();
    // The service said there is nothing older: no button, no more requests.
    expect(screen.queryByRole('button', { name: 'Загрузить раньше' })).not.toBeInTheDocument();
  });

  it('after a failed older page shows the line with a retry, and the button again', async () => {
    const getMessages = vi
      .fn()
      .mockResolvedValueOnce({ messages: [], has_more: true })
      .mockRejectedValueOnce(new Error('offline'))
      .mockResolvedValueOnce({ messages: [], has_more: true });
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { fetchPage } = renderPanel({ getMessages, messages: [message('m2', 'general')] });
    await settle();

    fireEvent.click(screen.getByRole('button', { name: 'Загрузить раньше' }));
    await settle();
    expect(screen.getByText(/Не удалось загрузить более ранние сообщения/)).toBeInTheDocument();
    expect(screen.getByRole('button', { name: 'Загрузить раньше' })).toBeInTheDocument();

    fireEvent.click(screen.getByRole('button', { name: 'Повторить' }));
    await settle();
    expect(fetchPage).toHaveBeenCalledTimes(3);
    expect(screen.queryByText(/Не удалось загрузить более ранние/)).not.toBeInTheDocument();
  });

  it('marks the room read when it opens', async () => {
    const { store } = renderPanel({ messages: [message('m1', 'general', { timestamp: 1 })] });
    await settle();

    expect(store.getState().lastRead.general).toBeGreaterThan(1);
  });
});

describe('ChatPanel member menu', () => {
  it('opens on a message for its author, and closes on Escape', async () => {
    const { rows, store } = renderPanel({
      members: [member('u2', { serverNick: 'Бо' })],
      messages: [message('m1', 'general')],
    });
    await settle();

    fireEvent.contextMenu(rows()[0] as HTMLElement, { clientX: 10, clientY: 20 });
    const menu = screen.getByRole('menu', { name: 'Бо' });
    expect(menu).toHaveTextContent('В канале');
    expect(menu).toHaveStyle({ left: '10px', top: '20px' });

    fireEvent.keyDown(document, { key: 'Escape' });
    expect(screen.queryByRole('menu')).not.toBeInTheDocument();

    fireEvent.contextMenu(rows()[0] as HTMLElement);
    fireEvent.click(screen.getByRole('menuitem', { name: 'Просмотр профиля' }));
    expect(store.getState().viewProfileId).toBe('u2');
    expect(screen.queryByRole('menu')).not.toBeInTheDocument();
  });
});
