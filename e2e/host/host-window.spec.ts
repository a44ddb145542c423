import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { expect, test } from '@playwright/test';
import { deployment } from '../support/deployment';
import { DevToolsPage } from './devtools-page';
import {
  exitOf,
  freePort,
  freshHome,
  hostBinary,
  hostEnvironment as environmentIn,
  HostWindow,
} from './host-process';
import { VirtualDisplay } from './virtual-display';

let display: VirtualDisplay;
let scratch: string;
let hostWindow: HostWindow;

test.beforeAll(async () => {
  expect(existsSync(hostBinary), `${hostBinary} is built`).toBe(true);
  display = await VirtualDisplay.start();
  hostWindow = new HostWindow(display.display);
  scratch = mkdtempSync(path.join(tmpdir(), 'zephro-host-e2e-'));
});

test.afterAll(async () => {
  await display?.stop();
  // The engine's helper processes may still be writing to the profile as they exit.
  if (scratch) rmSync(scratch, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
});

/** A host run in its own home, with no session bus to reach. */
function hostEnvironment(extra: Record<string, string>): NodeJS.ProcessEnv {
  return environmentIn(freshHome(scratch), extra);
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
    await hostWindow.waitForState('viewable');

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
      // The interface takes the invite once at start, so by now the host has handed it out.
      expect(await page.evaluate(`__ZEPHRO_HOST__.invoke('get_startup_invite')`)).toBeNull();
      expect(await page.evaluate(`__ZEPHRO_HOST__.invoke('get_app_version')`)).toBe(
        deployment.version,
      );

      const refusals = await page.evaluate<string[]>(`Promise.all([
        ['no_such_command', {}], ['greet', {}], ['greet', { name: 42 }], ['greet', 'Ada'],
        ['notify_chat', { title: 'Ann' }], ['open_external_link', { url: 'file:///etc/passwd' }],
      ].map(([name, args]) => __ZEPHRO_HOST__.invoke(name, args).then(
        () => 'resolved', (error) => error.message)))`);
      expect(refusals).toEqual([
        'unknown command: no_such_command',
        "greet: missing argument 'name'",
        "greet: argument 'name' must be text",
        'greet: arguments must be an object',
        "notify_chat: missing argument 'body'",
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
      hostWindow.close();
      await hostWindow.waitForState('unmapped');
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
      await hostWindow.waitForState('viewable');
      await page.waitFor(`window.seen.length === 2`);
      expect(await page.evaluate('window.seen[1]')).toEqual(['zephro-window-shown', null]);
    });

    await test.step('with "exit" a close ends the process with code 0', async () => {
      await page.evaluate(`__ZEPHRO_HOST__.invoke('set_close_behavior', { behavior: 'exit' })`);
      // Not one of the two values: ignored, "exit" stays.
      await page.evaluate(`__ZEPHRO_HOST__.invoke('set_close_behavior', { behavior: 'Tray' })`);
      hostWindow.close();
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
  // No session bus and no tray on this display: the host said so and ran on all the same.
  expect(hostErrors).toContain('[tray] no system tray is available\n');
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
