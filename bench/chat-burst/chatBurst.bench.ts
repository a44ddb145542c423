import { cpus, loadavg } from 'node:os';
// Playwright and the service helpers live in the end-to-end folder and come through it.
import { signInThroughUi, type Account } from '../../e2e/support/accounts';
import { addChannelThroughApi, serverWithMember } from '../../e2e/support/community';
import {
  test,
  useEnvironment,
  type BrowserContext,
  type Page,
} from '../../e2e/support/environment';
import { connectGateway } from '../../e2e/support/gatewayClient';
import { callApi } from '../../e2e/support/serviceApi';

const BURST = 1000;
const STORED = 800;
const OPEN_RUNS = Number(process.env.BENCH_RUNS ?? 5);
/** Sockets the burst is spread over: the service takes at most 256 unhandled frames per socket. */
const SENDER_SOCKETS = 8;
/** The main area fades the previous view out for this long before it draws the next one. */
const VIEW_FADE_MS = 150;
const TARGET_BURST_MS = 500;
const TARGET_LONGEST_TASK_MS = 100;
const TARGET_OPEN_MS = 150;
const BURST_TEXT = 'всплеск';

const env = useEnvironment();

/**
 * Sends the burst over several room sockets of the user at once, as fast as they take it;
 * resolves once the service has handled every message.
 */
async function sendBurst(token: string, roomId: string): Promise<void> {
  const sockets = await Promise.all(
    Array.from({ length: SENDER_SOCKETS }, () => connectGateway(env.service.url, token)),
  );
  sockets.forEach((socket) => socket.send({ type: 'JoinRoom', room_id: roomId }));
  for (let i = 0; i < BURST; i += 1) {
    sockets[i % SENDER_SOCKETS]?.send({ type: 'ChatMessage', text: `${BURST_TEXT} ${i}` });
  }
  // Frames are handled in order: a second Identify is refused after the messages before it.
  sockets.forEach((socket) => socket.send({ type: 'Identify', token }));
  while (!sockets.every((socket) => socket.received('Error').length > 0)) {
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  await Promise.all(sockets.map((socket) => socket.close()));
}

/** The server's channels as the service lists them to the user. */
async function serverChannels(token: string, serverId: string) {
  const { servers } = (await callApi(env.service.url, '/api/servers', { token })) as {
    servers: { id: string; channels: { id: string; name: string }[] }[];
  };
  return servers.find(({ id }) => id === serverId)?.channels ?? [];
}

/**
 * Page instrumentation, installed before the interface's scripts: the arrival time of every
 * burst frame on the page's sockets, when the first and when `count` message rows containing
 * `text` have been drawn (the frame after they entered the document), and the page's long
 * tasks.
 */
function instrument({ text, count }: { text: string; count: number }) {
  const probe = {
    firstFrame: 0,
    lastFrame: 0,
    frames: 0,
    rows: 0,
    firstDrawn: 0,
    drawn: 0,
    longTasks: [] as { start: number; duration: number }[],
  };
  (window as unknown as { __probe: typeof probe }).__probe = probe;
  const NativeSocket = window.WebSocket;
  window.WebSocket = class extends NativeSocket {
    constructor(...args: ConstructorParameters<typeof WebSocket>) {
      super(...args);
      this.addEventListener('message', (event) => {
        if (typeof event.data !== 'string' || !event.data.includes('"ChatMessage"')) return;
        if (!event.data.includes(text)) return;
        const now = performance.now();
        if (probe.frames === 0) probe.firstFrame = now;
        probe.lastFrame = now;
        probe.frames += 1;
      });
    }
  };
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) {
      probe.longTasks.push({ start: entry.startTime, duration: entry.duration });
    }
  }).observe({ type: 'longtask', buffered: true });
  new MutationObserver((records) => {
    for (const record of records) {
      record.addedNodes.forEach((node) => {
        if (!(node instanceof HTMLElement)) return;
        const rows = node.matches('li.chat-message')
          ? [node]
          : Array.from(node.querySelectorAll('li.chat-message'));
        probe.rows += rows.filter((row) => row.textContent?.includes(text)).length;
      });
      record.removedNodes.forEach((node) => {
        if (node instanceof HTMLElement && node.querySelector('li.chat-message')) probe.rows = 0;
      });
    }
    const afterPaint = (mark: 'firstDrawn' | 'drawn') =>
      requestAnimationFrame(() =>
        setTimeout(() => {
          if (probe[mark] === 0) probe[mark] = performance.now();
        }),
      );
    if (probe.rows > 0 && probe.firstDrawn === 0) afterPaint('firstDrawn');
    if (probe.rows >= count && probe.drawn === 0) afterPaint('drawn');
  }).observe(document, { childList: true, subtree: true });
}

interface Probe {
  firstFrame: number;
  lastFrame: number;
  frames: number;
  firstDrawn: number;
  drawn: number;
  longTasks: { start: number; duration: number }[];
}

const probeOf = (page: Page) =>
  page.evaluate(() => (window as unknown as { __probe: Probe }).__probe);

async function waitForDrawn(page: Page): Promise<Probe> {
  await page.waitForFunction(() => (window as unknown as { __probe: Probe }).__probe.drawn > 0, {
    timeout: 120_000,
  });
  return probeOf(page);
}

function longestTaskBetween(probe: Probe, from: number, to: number): number {
  return Math.max(
    0,
    ...probe.longTasks
      .filter((task) => task.start + task.duration >= from && task.start <= to)
      .map((task) => task.duration),
  );
}

/** A signed-in page whose instrumentation (and stored state, when given) precede the interface. */
async function instrumentedPage(
  context: BrowserContext,
  account: Account,
  watched: { text: string; count: number },
  storedDocument?: string,
): Promise<Page> {
  if (storedDocument) {
    await context.addInitScript((document) => {
      if (!localStorage.getItem('zephro-v3')) localStorage.setItem('zephro-v3', document);
    }, storedDocument);
  }
  await context.addInitScript(instrument, watched);
  const page = await context.newPage();
  await page.goto(env.appUrl);
  await signInThroughUi(page, account);
  return page;
}

/** Opens a text channel from the sidebar. */
async function openChannel(page: Page, name: string): Promise<void> {
  await page
    .getByRole('complementary', { name: 'Каналы' })
    .getByRole('button', { name: new RegExp(`^${name}`) })
    .click();
}

/** The saved store document of a client that holds `STORED` messages of the room. */
function storedRoom(roomId: string, authorId: string, readerId: string): string {
  const start = Date.now() - STORED * 60_000;
  const messages = Array.from({ length: STORED }, (_, i) => {
    const own = i % 5 === 0;
    const userId = own ? readerId : authorId;
    return {
      id: `stored-${String(i).padStart(4, '0')}`,
      userId,
      name: own ? 'Борис' : 'Анна',
      avatar: '',
      avatarFrame: i % 7 === 0 ? 'gold' : '',
      text: `Сообщение ${i}: обычная фраза средней длины, с упоминанием @Анна и ссылкой https://example.com/${i}`,
      timestamp: start + i * 60_000,
      isSelf: own,
      channelId: roomId,
      replyTo: i % 9 === 0 && i > 0 ? `stored-${String(i - 1).padStart(4, '0')}` : '',
    };
  });
  return JSON.stringify({ state: { messagesByRoom: { [roomId]: messages } }, version: 2 });
}

const ms = (value: number) => `${value.toFixed(0)} ms`;
const verdict = (ok: boolean) => (ok ? 'within target' : 'OVER TARGET');

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle]! : (sorted[middle - 1]! + sorted[middle]!) / 2;
}

/** Switches to the stored room from another channel, `OPEN_RUNS` times; each switch's figures. */
async function timeRoomOpens(page: Page, room: string, other: string) {
  const samples: { firstDrawMs: number; drawMs: number; longestTask: number }[] = [];
  for (let run = 0; run < OPEN_RUNS; run += 1) {
    await openChannel(page, other);
    await page.getByRole('heading', { name: other }).waitFor();
    await page.evaluate(() => {
      const probe = (window as unknown as { __probe: Probe }).__probe;
      probe.firstDrawn = 0;
      probe.drawn = 0;
    });
    const clicked = await page.evaluate(() => performance.now());
    await openChannel(page, room);
    const probe = await waitForDrawn(page);
    // The previous view fades out first; the room is drawn after that.
    const switched = clicked + VIEW_FADE_MS;
    samples.push({
      firstDrawMs: probe.firstDrawn - switched,
      drawMs: probe.drawn - switched,
      longestTask: longestTaskBetween(probe, switched, probe.drawn),
    });
  }
  return samples;
}

test('chat burst and stored room', async ({ browser }) => {
  const {
    memberAccount: readerAccount,
    owner: sender,
    member: reader,
    server,
    channel: general,
  } = await serverWithMember(env.service.url);
  // The stored room, and an empty room to switch from (its history changes nothing stored).
  await addChannelThroughApi(env.service.url, sender.token, server.id, 'архив');
  await addChannelThroughApi(env.service.url, sender.token, server.id, 'пусто');
  const channels = await serverChannels(reader.token, server.id);
  const archive = channels.find(({ name }) => name === 'архив');
  if (!archive) throw new Error('the channel "архив" was not created');

  // The burst: the reader has the room open while 1000 messages arrive.
  const burstContext = await browser.newContext();
  const burstPage = await instrumentedPage(burstContext, readerAccount, {
    text: BURST_TEXT,
    count: BURST,
  });
  await openChannel(burstPage, general.name);
  await burstPage.getByText('Пока нет сообщений в этом канале').waitFor();
  const sending = sendBurst(sender.token, general.id);
  const burst = await waitForDrawn(burstPage);
  await sending;
  await burstContext.close();
  const burstMs = burst.drawn - burst.lastFrame;
  const burstTask = longestTaskBetween(burst, burst.firstFrame, burst.drawn);

  // The stored room: a client that holds its 800 messages opens it, again and again.
  const openContext = await browser.newContext();
  const openPage = await instrumentedPage(
    openContext,
    readerAccount,
    { text: 'Сообщение', count: STORED },
    storedRoom(archive.id, sender.userId, reader.userId),
  );
  const opens = await timeRoomOpens(openPage, archive.name, 'пусто');
  await openContext.close();
  const firstDrawMs = median(opens.map((open) => open.firstDrawMs));
  const wholeMs = median(opens.map((open) => open.drawMs));
  const openTask = Math.max(...opens.map(({ longestTask }) => longestTask));

  const task = (value: number) => (value === 0 ? 'none ≥ 50 ms' : ms(value));
  const lines = [
    `chat-burst: headless Chromium against the real service`,
    `  (machine: ${cpus().length} cores, load average ${loadavg()[0]!.toFixed(1)}; times grow with the load)`,
    `  burst of ${BURST} live messages (${burst.frames} frames, sent over ${ms(burst.lastFrame - burst.firstFrame)} by the service)`,
    `    first frame → all drawn      ${ms(burst.drawn - burst.firstFrame).padStart(8)}   (bound by the service's pace)`,
    `    last frame → all drawn       ${ms(burstMs).padStart(8)}   target ≤ ${TARGET_BURST_MS} ms: ${verdict(burstMs <= TARGET_BURST_MS)}`,
    `    longest main-thread task     ${task(burstTask).padStart(8)}   target ≤ ${TARGET_LONGEST_TASK_MS} ms: ${verdict(burstTask <= TARGET_LONGEST_TASK_MS)}`,
    `  room of ${STORED} stored messages, median of ${OPEN_RUNS} opens`,
    `    view switch → first draw     ${ms(firstDrawMs).padStart(8)}   target ≤ ${TARGET_OPEN_MS} ms: ${verdict(firstDrawMs <= TARGET_OPEN_MS)}`,
    `    view switch → all ${STORED} drawn   ${ms(wholeMs).padStart(8)}   (older rows are put on top a chunk per frame)`,
    `    longest main-thread task     ${task(openTask).padStart(8)}`,
  ];
  console.log(`\n${lines.join('\n')}\n`);
});
