import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { expect, test } from '@playwright/test';
import { newAccount, registerThroughApi } from '../support/accounts';
import { startService, type RunningService } from '../support/service';
import { makeFriends, sendDirectMessage } from '../support/serviceApi';
import { FakeDesktop, SessionBus } from './desktop-session';
import { DevToolsPage } from './devtools-page';
import {
  exitOf,
  freePort,
  hostBinary,
  hostEnvironment,
  HostWindow,
  signedInHome,
} from './host-process';
import { VirtualDisplay } from './virtual-display';
import { WindowManager } from './window-manager';

// The signed-in host under a real window manager: minimising the window must make the page see
// itself hidden, so that a direct message raises a desktop notification, and restoring it must
// make the page visible again.
let display: VirtualDisplay;
let windowManager: WindowManager;
let bus: SessionBus;
let desktop: FakeDesktop;
let service: RunningService;
let scratch: string;

test.beforeAll(async () => {
  expect(existsSync(hostBinary), `${hostBinary} is built`).toBe(true);
  scratch = mkdtempSync(path.join(tmpdir(), 'zephro-host-minimised-'));
  [display, bus, service] = await Promise.all([
    VirtualDisplay.start(),
    SessionBus.start(),
    startService(),
  ]);
  windowManager = await WindowManager.start(display.display, scratch);
  desktop = await FakeDesktop.start(bus);
});

test.afterAll(async () => {
  await desktop?.stop();
  await windowManager?.stop();
  await Promise.all([bus?.stop(), display?.stop(), service?.stop()]);
  if (scratch) rmSync(scratch, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
});

test('a minimised window is hidden to the page: a direct message raises a notification', async () => {
  const readerAccount = newAccount('Вера');
  const senderAccount = newAccount('Глеб');
  const reader = await registerThroughApi(service.url, readerAccount);
  const sender = await registerThroughApi(service.url, senderAccount);
  await makeFriends(service.url, sender, reader);

  const port = await freePort();
  const host = spawn(hostBinary, [], {
    env: hostEnvironment(signedInHome(scratch, reader.token), {
      DISPLAY: display.display,
      DBUS_SESSION_BUS_ADDRESS: bus.address,
      QTWEBENGINE_REMOTE_DEBUGGING: String(port),
    }),
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  let hostErrors = '';
  host.stderr!.on('data', (chunk) => (hostErrors += chunk));
  const hostWindow = new HostWindow(display.display);
  const page = await DevToolsPage.connect(port, 'zephro-app://main/');
  try {
    await page.waitFor(`document.querySelector('nav[aria-label="Серверы"]')`, 20_000);
    await hostWindow.waitForState('viewable');
    expect(await page.evaluate('document.visibilityState')).toBe('visible');

    const notification = (from: number, timeoutMs: number) =>
      desktop.next((line) => ('notify' in line ? line.notify : undefined), { from, timeoutMs });

    /** Sends direct messages until one raises a notification (the gateway may still connect). */
    const notifiedDirectMessage = async (text: string) => {
      const from = desktop.seen;
      for (let attempt = 1; ; attempt += 1) {
        await sendDirectMessage(service.url, sender, reader.userId, `${text} ${attempt}`);
        try {
          return await notification(from, 1_000);
        } catch (error) {
          if (attempt === 10) throw error;
        }
      }
    };

    await test.step('minimised, the page reports itself hidden', async () => {
      hostWindow.minimise();
      await hostWindow.waitForState('unmapped');
      await page.waitFor(`document.visibilityState === 'hidden'`);
    });

    await test.step('a direct message then raises the desktop notification', async () => {
      const sent = await notifiedDirectMessage('ты тут?');
      expect(sent).toMatchObject({ appName: 'Zephro', summary: senderAccount.nickname });
      expect(sent.body).toMatch(/^ты тут\? \d+$/);
    });

    await test.step('restored, the page is visible and a direct message raises nothing', async () => {
      hostWindow.restore();
      await hostWindow.waitForState('viewable');
      await page.waitFor(`document.visibilityState === 'visible'`);
      const from = desktop.seen;
      await sendDirectMessage(service.url, sender, reader.userId, 'а теперь?');
      await expect(notification(from, 1_500)).rejects.toThrow('saw nothing');
    });
  } finally {
    page.close();
    host.kill('SIGTERM');
    await exitOf(host);
  }
  expect(hostErrors).not.toContain('Segmentation');
});
