import { spawn, spawnSync, type ChildProcess } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { expect, test } from '@playwright/test';
import { newAccount, registerThroughApi } from '../support/accounts';
import { useEnvironment } from '../support/environment';
import { connectGateway } from '../support/gatewayClient';
import { makeFriends } from '../support/serviceApi';
import { DevToolsPage } from './devtools-page';
import { exitOf, freePort, freshHome, hostBinary, hostEnvironment } from './host-process';
import { VirtualDisplay } from './virtual-display';

// The signed-in host reports the game whose window has the focus; a friend sees it live.
const env = useEnvironment();
let display: VirtualDisplay;
let scratch: string;
let game: string;

/** One poll period and some slack for a loaded machine. */
const WITHIN_ONE_POLL = { timeout: 45_000, intervals: [500] };

test.beforeAll(async () => {
  display = await VirtualDisplay.start();
  scratch = mkdtempSync(path.join(tmpdir(), 'zephro-game-activity-'));
  // Named like a game in the table: the host reports the process name.
  game = path.join(scratch, 'cs2');
  const source = fileURLToPath(new URL('./foreground-game.c', import.meta.url));
  const built = spawnSync('cc', ['-o', game, source, '-lX11'], { encoding: 'utf8' });
  expect(built.status, built.stderr).toBe(0);
});

test.afterAll(async () => {
  await display?.stop();
  if (scratch) rmSync(scratch, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
});

/** Fills the sign-in form of the host's page as a user types, and submits it. */
function signInScript(email: string, password: string): string {
  return `(() => {
    const fill = (selector, value) => {
      const input = document.querySelector(selector);
      const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
      setter.call(input, value);
      input.dispatchEvent(new Event('input', { bubbles: true }));
    };
    fill('input[type="email"]', ${JSON.stringify(email)});
    fill('input[type="password"]', ${JSON.stringify(password)});
    document.querySelector('form button[type="submit"]').click();
    return true;
  })()`;
}

test('a game in the foreground shows as activity, and clears once it is gone', async () => {
  test.setTimeout(180_000);
  const account = newAccount('Игрок');
  const [player, friend] = await Promise.all([
    registerThroughApi(env.service.url, account),
    registerThroughApi(env.service.url, newAccount('Зритель')),
  ]);
  await makeFriends(env.service.url, friend, player);
  const watcher = await connectGateway(env.service.url, friend.token);
  const activityOfPlayer = () =>
    watcher
      .received('UserStatusChanged')
      .filter((frame) => frame.user_id === player.userId)
      .at(-1)?.activity;

  const port = await freePort();
  const host = spawn(hostBinary, [], {
    env: hostEnvironment(freshHome(scratch), {
      DISPLAY: display.display,
      QTWEBENGINE_REMOTE_DEBUGGING: String(port),
    }),
    stdio: 'ignore',
  });
  let running: ChildProcess | undefined;
  const page = await DevToolsPage.connect(port, 'zephro-app://main/');
  try {
    await page.waitFor(`document.querySelector('input[type="password"]')`, 30_000);
    await page.evaluate(signInScript(account.email, account.password));
    await expect.poll(activityOfPlayer, WITHIN_ONE_POLL).toBe('');

    running = spawn(game, [], { env: { DISPLAY: display.display }, stdio: 'ignore' });
    await expect.poll(activityOfPlayer, WITHIN_ONE_POLL).toBe('CS2');

    running.kill('SIGKILL');
    await exitOf(running);
    await expect.poll(activityOfPlayer, WITHIN_ONE_POLL).toBe('');
  } finally {
    running?.kill('SIGKILL');
    page.close();
    host.kill('SIGKILL');
    await exitOf(host);
    await watcher.close();
  }
});
