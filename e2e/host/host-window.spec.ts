import { spawn, spawnSync, type ChildProcess } from 'node:child_process';
import { mkdtempSync, rmSync, existsSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { expect, test } from '@playwright/test';
import { DevToolsPage } from './devtools-page';
import { VirtualDisplay } from './virtual-display';

const repo = fileURLToPath(new URL('../..', import.meta.url));
const hostBinary = path.join(repo, 'build/host/zephro');
const windowTool = path.join(repo, 'build/host/tests/zephro-x11-window');

let display: VirtualDisplay;
let scratch: string;

test.beforeAll(async () => {
  expect(existsSync(hostBinary), `${hostBinary} is built`).toBe(true);
  display = await VirtualDisplay.start();
  scratch = mkdtempSync(path.join(tmpdir(), 'zephro-host-e2e-'));
});

test.afterAll(async () => {
  await display?.stop();
  if (scratch) rmSync(scratch, { recursive: true, force: true });
});

async function freePort(): Promise<number> {
  const server = createServer();
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address() as { port: number };
  await new Promise((resolve) => server.close(resolve));
  return port;
}

/** The environment of a host run in its own home, with no session bus to reach. */
function hostEnvironment(extra: Record<string, string>): NodeJS.ProcessEnv {
  const home = mkdtempSync(path.join(scratch, 'home-'));
  const runtime = mkdtempSync(path.join(scratch, 'runtime-'));
  return {
    PATH: process.env.PATH,
    HOME: home,
    XDG_RUNTIME_DIR: runtime,
    XDG_DATA_HOME: path.join(home, 'data'),
    XDG_CONFIG_HOME: path.join(home, 'config'),
    XDG_CACHE_HOME: path.join(home, 'cache'),
    DBUS_SESSION_BUS_ADDRESS: `unix:path=${path.join(runtime, 'no-bus')}`,
    // Fake capture devices, but no fake consent: the host's permission handler must answer.
    QTWEBENGINE_CHROMIUM_FLAGS: '--disable-gpu --use-fake-device-for-media-stream',
    ...(process.getuid?.() === 0 ? { QTWEBENGINE_DISABLE_SANDBOX: '1' } : {}),
    ...extra,
  };
}

function exitOf(child: ChildProcess): Promise<number | null> {
  if (child.exitCode !== null) return Promise.resolve(child.exitCode);
  return new Promise((resolve) => child.once('exit', (code) => resolve(code)));
}

function windowState(): string {
  return spawnSync(windowTool, ['state', 'Zephro'], {
    env: { DISPLAY: display.display },
    encoding: 'utf8',
  }).stdout.trim();
}

async function waitForWindowState(state: string): Promise<void> {
  await expect.poll(windowState, { timeout: 10_000 }).toBe(state);
}

function closeWindow(): void {
  const closed = spawnSync(windowTool, ['close', 'Zephro'], { env: { DISPLAY: display.display } });
  expect(closed.status).toBe(0);
}

test('the host window: bridge commands, close to tray, show again, close to exit', async () => {
  const port = await freePort();
  const host = spawn(hostBinary, ['zephro://invite/abc123/'], {
    env: hostEnvironment({
      DISPLAY: display.display,
      QTWEBENGINE_REMOTE_DEBUGGING: String(port),
    }),
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  let hostErrors = '';
  host.stderr!.on('data', (chunk) => (hostErrors += chunk));
  let page = await DevToolsPage.connect(port, 'zephro-app://main/');
  try {
    await page.waitFor(`document.readyState === 'complete' && window.__ZEPHRO_HOST__`);
    await waitForWindowState('viewable');

    await test.step('the embedded interface runs under its content security policy', async () => {
      // The loading screen has no text; the sign-in screen follows once the token is read.
      await page.waitFor(`document.body.innerText.includes('Zephro')`);
      const policy = await page.evaluate<string>(
        `document.querySelector('meta[http-equiv="Content-Security-Policy"]').content`,
      );
      expect(policy).toContain("script-src 'self'");
      expect(policy).toContain('ws://127.0.0.1:3001');
      expect(await page.evaluate('Object.isFrozen(window.__ZEPHRO_HOST__)')).toBe(true);
    });

    await test.step('commands answer, and bad calls are refused without harm', async () => {
      expect(await page.evaluate(`__ZEPHRO_HOST__.invoke('greet', { name: 'Ada' })`)).toBe(
        "Hello, Ada! You've been greeted from Zephro!",
      );
      expect(await page.evaluate(`__ZEPHRO_HOST__.invoke('get_startup_invite')`)).toBe('abc123');
      expect(await page.evaluate(`__ZEPHRO_HOST__.invoke('get_startup_invite')`)).toBeNull();
      expect(await page.evaluate(`__ZEPHRO_HOST__.invoke('get_app_version')`)).toBe('0.7.22');

      const refusals = await page.evaluate<string[]>(`Promise.all([
        ['no_such_command', {}], ['greet', {}], ['greet', { name: 42 }], ['greet', 'Ada'],
        ['fix_desktop_shortcut_icon', {}], ['open_external_link', { url: 'file:///etc/passwd' }],
      ].map(([name, args]) => __ZEPHRO_HOST__.invoke(name, args).then(
        () => 'resolved', (error) => error.message)))`);
      expect(refusals).toEqual([
        'unknown command: no_such_command',
        "greet: missing argument 'name'",
        "greet: argument 'name' must be text",
        'greet: arguments must be an object',
        'fix_desktop_shortcut_icon: not available in this version',
        'open_external_link: only http, https, mailto and tel links can be opened',
      ]);
      // The host is still answering after all that.
      expect(await page.evaluate(`__ZEPHRO_HOST__.invoke('greet', { name: 'again' })`)).toContain(
        'again',
      );
    });

    await test.step('the microphone and the camera are granted without a prompt', async () => {
      const tracks = await page.evaluate(`navigator.mediaDevices
        .getUserMedia({ audio: true, video: true })
        .then((stream) => {
          const kinds = stream.getTracks().map((track) => track.kind).sort();
          stream.getTracks().forEach((track) => track.stop());
          return kinds;
        })`);
      expect(tracks).toEqual(['audio', 'video']);
    });

    await test.step('the sign-in token survives in the file store when no keyring answers', async () => {
      const answers = await page.evaluate(`(async () => {
        const host = window.__ZEPHRO_HOST__;
        await host.invoke('set_sign_in_token', { token: 'tok-e2e-123' });
        const stored = await host.invoke('get_sign_in_token');
        await host.invoke('set_sign_in_token', { token: '' });
        return [stored, await host.invoke('get_sign_in_token')];
      })()`);
      expect(answers).toEqual(['tok-e2e-123', null]);
      expect(hostErrors).toContain('keeping the sign-in token in');
      expect(hostErrors).not.toContain('tok-e2e-123');
    });

    await test.step('a crashed page process is replaced and the interface reloads', async () => {
      void page.send('Page.crash');
      await expect.poll(() => hostErrors, { timeout: 10_000 }).toContain('reloading the interface');
      page.close();
      page = await DevToolsPage.connect(port, 'zephro-app://main/');
      await page.waitFor(`document.readyState === 'complete' && window.__ZEPHRO_HOST__`);
      expect(await page.evaluate(`__ZEPHRO_HOST__.invoke('greet', { name: 'back' })`)).toContain(
        'back',
      );
    });

    await test.step('the page never navigates away from the embedded origin', async () => {
      await page.evaluate(`location.assign('https://example.org/')`);
      await new Promise((resolve) => setTimeout(resolve, 300));
      expect(await page.evaluate('location.origin')).toBe('zephro-app://main');
    });

    await test.step('with "tray" a close hides the window and the page keeps running', async () => {
      await page.evaluate(`(() => {
        window.seen = [];
        for (const name of ['zephro-window-hidden', 'zephro-window-shown']) {
          __ZEPHRO_HOST__.listen(name, (payload) => window.seen.push([name, payload]));
        }
        window.ticks = 0;
        setInterval(() => window.ticks++, 50);
      })()`);
      await page.evaluate(`__ZEPHRO_HOST__.invoke('set_close_behavior', { behavior: 'tray' })`);
      closeWindow();
      await waitForWindowState('unmapped');
      await page.waitFor(`window.seen.length === 1`);
      expect(await page.evaluate('window.seen')).toEqual([['zephro-window-hidden', null]]);
      expect(host.exitCode).toBeNull();

      // Timers of a hidden page are not throttled to once a second.
      const before = await page.evaluate<number>('window.ticks');
      await new Promise((resolve) => setTimeout(resolve, 1000));
      expect((await page.evaluate<number>('window.ticks')) - before).toBeGreaterThan(10);
    });

    await test.step('show_main_window brings it back and tells the page', async () => {
      await page.evaluate(`__ZEPHRO_HOST__.invoke('show_main_window')`);
      await waitForWindowState('viewable');
      await page.waitFor(`window.seen.length === 2`);
      expect(await page.evaluate('window.seen[1]')).toEqual(['zephro-window-shown', null]);
    });

    await test.step('with "exit" a close ends the process with code 0', async () => {
      await page.evaluate(`__ZEPHRO_HOST__.invoke('set_close_behavior', { behavior: 'exit' })`);
      // Not one of the two values: ignored, "exit" stays.
      await page.evaluate(`__ZEPHRO_HOST__.invoke('set_close_behavior', { behavior: 'Tray' })`);
      closeWindow();
      expect(await exitOf(host)).toBe(0);
    });
  } finally {
    page.close();
    if (host.exitCode === null) {
      host.kill('SIGKILL');
      await exitOf(host);
    }
  }
  expect(hostErrors).not.toContain('Segmentation');
});

test('without a usable display the host says so in one line', () => {
  const cases = [
    {
      display: '',
      line: 'zephro: no display: DISPLAY and WAYLAND_DISPLAY are unset; start Zephro from a desktop session',
    },
    { display: ':4242', line: 'zephro: cannot open the display ":4242"' },
  ];
  for (const { display: value, line } of cases) {
    const result = spawnSync(hostBinary, [], {
      env: hostEnvironment({ DISPLAY: value }),
      encoding: 'utf8',
    });
    expect(result.status).toBe(1);
    expect(result.stderr.trim().split('\n')).toEqual([line]);
  }
});
