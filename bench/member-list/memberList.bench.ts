import { cpus, loadavg } from 'node:os';
// Playwright and the service helpers live in the end-to-end folder and come through it.
import { signInThroughUi } from '../../e2e/support/accounts';
import { serverWithMember } from '../../e2e/support/community';
import { test, useEnvironment, type Page } from '../../e2e/support/environment';

const MEMBERS = 1000;
const ROLES = 10;
const REFRESH_MS = 30_000;
const TARGET_FIRST_DRAW_MS = 60;
const TARGET_REFRESH_MS = 5;
/** The member whose status the "one change" reload flips: a moderator, in view at the top. */
const CHANGED = 5;

const env = useEnvironment();

const roles = Array.from({ length: ROLES }, (_, i) => ({
  id: `r${i}`,
  name: `Роль ${i}`,
  color: `#${(0x203040 + i * 0x101010).toString(16)}`,
}));

function members(changedStatus = 'online') {
  return Array.from({ length: MEMBERS }, (_, i) => ({
    id: `m${i}`,
    nickname: `Участник ${String(i).padStart(4, '0')}`,
    serverNick: i % 7 === 0 ? `Ник ${i}` : '',
    nickColor: '',
    roleColor: roles[i % ROLES]?.color ?? '',
    roles: [roles[i % ROLES]],
    avatar: '',
    avatarFrame: '',
    role: i === 0 ? 'owner' : i < 20 ? 'moderator' : 'member',
    online: i % 3 !== 0,
    status: i === CHANGED ? changedStatus : i % 3 === 0 ? 'offline' : 'online',
    activity: i % 11 === 0 ? 'CS2' : '',
    customStatus: '',
    timeoutUntil: 0,
  }));
}

/** Main-thread task time of the page since the first call, in milliseconds (one session). */
function taskClock(page: Page) {
  const session = page.context().newCDPSession(page);
  const ready = session.then(async (opened) => {
    await opened.send('Performance.enable');
    return opened;
  });
  return async () => {
    const { metrics } = await (await ready).send('Performance.getMetrics');
    return (metrics.find(({ name }) => name === 'TaskDuration')?.value ?? 0) * 1000;
  };
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[values.length >> 1] ?? 0;

test('member list of 1000 members', async ({ browser }) => {
  const { ownerAccount, server } = await serverWithMember(env.service.url);
  let reply = members();
  const context = await browser.newContext();
  await context.route(
    (url) => url.pathname === `/api/servers/${server.id}/members`,
    (route) => route.fulfill({ json: { members: reply } }),
  );
  await context.route(
    (url) => url.pathname === `/api/servers/${server.id}/roles`,
    (route) => route.fulfill({ json: { roles } }),
  );
  const page = await context.newPage();
  await page.goto(env.appUrl);
  await signInThroughUi(page, ownerAccount);
  await page.clock.install();
  const taskTime = taskClock(page);
  await taskTime();

  // First draw: main-thread time from the click on the server until the member list's rows
  // fill its view and that frame is painted. The page's clock is faked (so the 30 s reloads
  // can be run at will), so time is taken from the browser's own task accounting rather than
  // the page's clock. The wait is a plain selector check once a frame: Playwright's role
  // queries over a thousand rows would cost the page more main-thread time than the list.
  const beforeClick = await taskTime();
  await page
    .getByRole('navigation', { name: 'Серверы' })
    .getByRole('button', { name: /^Клуб/ })
    .click();
  await page.waitForFunction(
    () => {
      const list = document.querySelector('.member-list');
      const rows = list?.querySelectorAll('.member-row');
      const last = rows?.[rows.length - 1];
      return (
        list && last && last.getBoundingClientRect().bottom >= list.getBoundingClientRect().bottom
      );
    },
    undefined,
    { polling: 'raf', timeout: 30_000 },
  );
  await page.evaluate(
    () => new Promise((painted) => requestAnimationFrame(() => requestAnimationFrame(painted))),
  );
  const firstDraw = (await taskTime()) - beforeClick;

  const refresh = async () => {
    const before = await taskTime();
    await page.clock.runFor(REFRESH_MS);
    await page.waitForTimeout(300);
    return (await taskTime()) - before;
  };
  const idle = async () => {
    const before = await taskTime();
    await page.waitForTimeout(300);
    return (await taskTime()) - before;
  };

  const unchanged: number[] = [];
  const changed: number[] = [];
  const baseline: number[] = [];
  for (let run = 0; run < 5; run += 1) {
    baseline.push(await idle());
    unchanged.push(await refresh());
    reply = members(run % 2 === 0 ? 'dnd' : 'online');
    changed.push(await refresh());
  }
  const base = median(baseline);
  const figures = {
    firstDraw,
    unchanged: Math.max(0, median(unchanged) - base),
    changed: Math.max(0, median(changed) - base),
  };
  const line = (label: string, value: number, target: number) =>
    `${label.padEnd(38)} ${value.toFixed(1).padStart(7)} ms  (target ≤ ${target} ms${value > target ? ', MISSED' : ''})`;
  console.log(
    [
      `member list, ${MEMBERS} members, ${ROLES} roles — ${cpus().length} cores, load ${loadavg()
        .map((v) => v.toFixed(2))
        .join(' ')}`,
      line('first draw (main thread)', figures.firstDraw, TARGET_FIRST_DRAW_MS),
      line('30 s reload, nothing changed (main thread)', figures.unchanged, TARGET_REFRESH_MS),
      line('30 s reload, one member changed', figures.changed, TARGET_REFRESH_MS),
      `(reload figures: median of 5, less the median main-thread time of an idle 300 ms: ${base.toFixed(1)} ms)`,
    ].join('\n'),
  );
});
