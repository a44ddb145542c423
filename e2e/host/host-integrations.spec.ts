import { spawn, spawnSync } from 'node:child_process';
import {
  chmodSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  rmSync,
  statSync,
  writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { expect, test } from '@playwright/test';
import { DevToolsPage } from './devtools-page';
import { FakeDesktop, SessionBus } from './desktop-session';
import {
  exitOf,
  freePort,
  freshHome,
  hostBinary,
  hostEnvironment,
  HostWindow,
  repo,
} from './host-process';
import { VirtualDisplay } from './virtual-display';

// The host on a desktop with a session bus, a notification service and a tray host (played by a
// test tool that speaks the real D-Bus protocols), in a home of its own.
let display: VirtualDisplay;
let bus: SessionBus;
let desktop: FakeDesktop;
let scratch: string;
let hostWindow: HostWindow;

test.beforeAll(async () => {
  expect(existsSync(hostBinary), `${hostBinary} is built`).toBe(true);
  [display, bus] = await Promise.all([VirtualDisplay.start(), SessionBus.start()]);
  desktop = await FakeDesktop.start(bus);
  hostWindow = new HostWindow(display.display);
  scratch = mkdtempSync(path.join(tmpdir(), 'zephro-host-integrations-'));
});

test.afterAll(async () => {
  await desktop?.stop();
  await Promise.all([bus?.stop(), display?.stop()]);
  // The engine's helper processes may still be writing to the profile as they exit.
  if (scratch) rmSync(scratch, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
});

const avatarPng = readFileSync(path.join(repo, 'host/src/app/resources/zephro.png'));
const installedIcon = path.join(path.dirname(hostBinary), 'zephro-icon.png');
const shortcut = [
  '[Desktop Entry]',
  'Type=Application',
  'Name=Zephro',
  'Exec=/opt/zephro/zephro',
  'Icon=/opt/zephro/old.png',
  '',
];

async function openPage(port: number): Promise<DevToolsPage> {
  const page = await DevToolsPage.connect(port, 'zephro-app://main/');
  await page.waitFor(`document.readyState === 'complete' && window.__ZEPHRO_HOST__`);
  return page;
}

function isRunning(pid: number): boolean {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

test('tray, chat notifications, the zephro:// handler and the shortcut repair', async () => {
  const home = freshHome(scratch);
  const temporary = path.join(home.home, 'tmp');
  mkdirSync(temporary);
  const desktopFolder = path.join(home.home, 'Desktop');
  mkdirSync(desktopFolder);
  writeFileSync(path.join(desktopFolder, 'zephro.desktop'), shortcut.join('\n'));
  chmodSync(path.join(desktopFolder, 'zephro.desktop'), 0o755);

  const port = await freePort();
  const environment = (debuggingPort: number) =>
    hostEnvironment(home, {
      DISPLAY: display.display,
      DBUS_SESSION_BUS_ADDRESS: bus.address,
      TMPDIR: temporary,
      QTWEBENGINE_REMOTE_DEBUGGING: String(debuggingPort),
    });
  const host = spawn(hostBinary, [], {
    env: environment(port),
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  let hostErrors = '';
  host.stderr!.on('data', (chunk) => (hostErrors += chunk));
  let linkedHostPid: number | undefined;
  const page = await openPage(port);
  try {
    await test.step('the tray icon registers with the tray host and offers its menu', async () => {
      const { pid } = await desktop.trayItem();
      expect(pid).toBe(host.pid);
      expect(await desktop.trayMenu()).toEqual(['Открыть Zephro', 'Выход']);
      expect(hostErrors).not.toContain('[tray]');
    });

    await test.step('zephro:// links are handed to this executable', async () => {
      const entry = readFileSync(path.join(home.home, 'data/applications/zephro.desktop'), 'utf8');
      expect(entry).toContain(`Exec="${hostBinary}" %u\n`);
      expect(entry).toContain('MimeType=x-scheme-handler/zephro;\n');
      expect(readFileSync(path.join(home.home, 'config/mimeapps.list'), 'utf8')).toContain(
        '[Default Applications]\nx-scheme-handler/zephro=zephro.desktop\n',
      );
      // The desktop's own lookup agrees.
      const lookup = spawnSync('gio', ['mime', 'x-scheme-handler/zephro'], {
        env: environment(port),
        encoding: 'utf8',
      });
      expect(lookup.stdout).toMatch(
        /^Default application for .x-scheme-handler\/zephro.: zephro\.desktop$/m,
      );
    });

    await page.evaluate(`(() => {
      window.seen = [];
      __ZEPHRO_HOST__.listen('zephro-window-shown', () => window.seen.push(['shown']));
      // The first step of the interface's click handling: the window comes back. (The room
      // opening after it is the interface's own, covered by its tests.)
      __ZEPHRO_HOST__.listen('zephro-notification-clicked', (room) => {
        window.seen.push(['clicked', room]);
        __ZEPHRO_HOST__.invoke('show_main_window');
      });
    })()`);
    await page.evaluate(`__ZEPHRO_HOST__.invoke('set_close_behavior', { behavior: 'tray' })`);

    await test.step('a direct message to the hidden window raises a notification', async () => {
      hostWindow.close();
      await hostWindow.waitForState('unmapped');
      const from = desktop.seen;
      const args = {
        title: 'Ann',
        body: 'see <b>this</b> & that',
        channelId: 'dm_u1_u2',
        avatar: `data:image/png;base64,${avatarPng.toString('base64')}`,
      };
      expect(
        await page.evaluate(`__ZEPHRO_HOST__.invoke('notify_chat', ${JSON.stringify(args)})`),
      ).toBeNull();
      const sent = await desktop.notification(from);
      expect(sent).toMatchObject({
        appName: 'Zephro',
        summary: 'Ann',
        body: 'see &lt;b&gt;this&lt;/b&gt; &amp; that', // the service reads markup
        actions: ['default', 'Открыть'],
        timeout: -1,
      });
      expect(sent.hints).toMatchObject({
        'sound-name': 'message-new-instant',
        category: 'im.received',
        'desktop-entry': 'zephro',
      });
      const image = fileURLToPath(String(sent.hints['image-path']));
      expect(path.dirname(image)).toBe(temporary);
      expect(path.basename(image)).toMatch(new RegExp(`^zephro-toast-${host.pid}-\\d+\\.png$`));
      expect(readFileSync(image).equals(avatarPng)).toBe(true);

      await test.step('clicking it shows the window and hands the room to the page', async () => {
        desktop.send(`click ${sent.id}`);
        await page.waitFor(`window.seen.some(([kind]) => kind === 'shown')`);
        expect(await page.evaluate('window.seen[0]')).toEqual(['clicked', 'dm_u1_u2']);
        await hostWindow.waitForState('viewable');
      });
    });

    await test.step('a notification without a usable avatar still shows, with no image', async () => {
      const from = desktop.seen;
      await page.evaluate(`__ZEPHRO_HOST__.invoke('notify_chat',
        { title: 'Bob', body: 'hi @al', channelId: 'c1', avatar: 'http://127.0.0.1:1/a.png' })`);
      const sent = await desktop.notification(from);
      expect(sent).toMatchObject({ summary: 'Bob', body: 'hi @al' });
      expect(sent.hints['image-path']).toBeUndefined();
    });

    await test.step('on the tray a double click shows the window, a single click does nothing', async () => {
      hostWindow.close();
      await hostWindow.waitForState('unmapped');
      desktop.send('tray-activate');
      await new Promise((resolve) => setTimeout(resolve, 700)); // past the double-click interval
      expect(hostWindow.state()).toBe('unmapped');
      desktop.send('tray-activate');
      desktop.send('tray-activate');
      await hostWindow.waitForState('viewable');

      hostWindow.close();
      await hostWindow.waitForState('unmapped');
      await page.evaluate('window.seen = []');
      desktop.send('tray-choose Открыть Zephro');
      await hostWindow.waitForState('viewable');
      await page.waitFor(`window.seen.some(([kind]) => kind === 'shown')`);
    });

    await test.step('the desktop shortcut gets the installed icon, once', async () => {
      const file = path.join(desktopFolder, 'zephro.desktop');
      expect(await page.evaluate(`__ZEPHRO_HOST__.invoke('fix_desktop_shortcut_icon')`)).toBe(true);
      const repaired = shortcut.map((line) =>
        line.startsWith('Icon=') ? `Icon=${installedIcon}` : line,
      );
      expect(readFileSync(file, 'utf8')).toBe(repaired.join('\n'));
      expect(statSync(file).mode & 0o777).toBe(0o755);

      const before = statSync(file, { bigint: true });
      expect(await page.evaluate(`__ZEPHRO_HOST__.invoke('fix_desktop_shortcut_icon')`)).toBe(true);
      const after = statSync(file, { bigint: true });
      expect([after.ino, after.mtimeNs]).toEqual([before.ino, before.mtimeNs]);
    });

    await test.step('"Выход" ends the process with code 0 whatever the close preference', async () => {
      desktop.send('tray-choose Выход');
      expect(await exitOf(host)).toBe(0);
    });

    await test.step('a zephro:// link opened on the desktop starts the host with the invite', async () => {
      const linkedPort = await freePort();
      const from = desktop.seen;
      // The started host keeps whatever gio hands it, so gio gets no pipes to wait on.
      const opener = spawn('gio', ['open', 'zephro://invite/e2e-code/'], {
        env: environment(linkedPort),
        stdio: 'ignore',
      });
      expect(await exitOf(opener)).toBe(0);
      linkedHostPid = (await desktop.trayItem(from)).pid;
      expect(readFileSync(`/proc/${linkedHostPid}/cmdline`, 'utf8').split('\0')).toContain(
        'zephro://invite/e2e-code/',
      );
      const linkedPage = await openPage(linkedPort);
      try {
        // Once the interface has drawn its first screen, it has taken the invite.
        await linkedPage.waitFor(`document.body.innerText.includes('Zephro')`);
        expect(
          await linkedPage.evaluate(`__ZEPHRO_HOST__.invoke('get_startup_invite')`),
        ).toBeNull();
      } finally {
        linkedPage.close();
      }
      desktop.send('tray-choose Выход');
      await expect.poll(() => isRunning(linkedHostPid!), { timeout: 10_000 }).toBe(false);
    });
  } finally {
    page.close();
    if (host.exitCode === null) {
      host.kill('SIGKILL');
      await exitOf(host);
    }
    if (linkedHostPid && isRunning(linkedHostPid)) process.kill(linkedHostPid, 'SIGKILL');
  }
  expect(hostErrors).not.toContain('Segmentation');
});
