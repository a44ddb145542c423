import { spawn, spawnSync, type ChildProcess } from 'node:child_process';
import { mkdirSync, mkdtempSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { expect } from '@playwright/test';
import { DevToolsPage } from './devtools-page';

export const repo = fileURLToPath(new URL('../..', import.meta.url));
export const hostBinary = path.join(repo, 'build/host/zephro');
export const windowTool = path.join(repo, 'build/host/tests/zephro-x11-window');

export async function freePort(): Promise<number> {
  const server = createServer();
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address() as { port: number };
  await new Promise((resolve) => server.close(resolve));
  return port;
}

/** A fresh home for one host run, with its own XDG folders, under `scratch`. */
export function freshHome(scratch: string): { home: string; runtime: string } {
  return {
    home: mkdtempSync(path.join(scratch, 'home-')),
    runtime: mkdtempSync(path.join(scratch, 'runtime-')),
  };
}

/** A fresh home whose credential file already holds the token: the host starts signed in. */
export function signedInHome(scratch: string, token: string): { home: string; runtime: string } {
  const home = freshHome(scratch);
  const dataDirectory = path.join(home.home, 'data/zephro');
  mkdirSync(dataDirectory, { recursive: true, mode: 0o700 });
  writeFileSync(
    path.join(dataDirectory, 'credentials'),
    JSON.stringify({ 'zephro-token': token }),
    {
      mode: 0o600,
    },
  );
  return home;
}

/**
 * The environment of a host run in `home`; without a `DBUS_SESSION_BUS_ADDRESS` in `extra` it has
 * no session bus to reach.
 */
export function hostEnvironment(
  { home, runtime }: { home: string; runtime: string },
  extra: Record<string, string>,
): NodeJS.ProcessEnv {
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

/** Starts the host in `home` on `display`; resolves once its page has loaded the bridge. */
export async function launchHost(
  display: string,
  home: { home: string; runtime: string },
  args: string[] = [],
): Promise<{ host: ChildProcess; page: DevToolsPage }> {
  const port = await freePort();
  const host = spawn(hostBinary, args, {
    env: hostEnvironment(home, { DISPLAY: display, QTWEBENGINE_REMOTE_DEBUGGING: String(port) }),
    stdio: ['ignore', 'ignore', 'ignore'],
  });
  const page = await DevToolsPage.connect(port, 'zephro-app://main/');
  await page.waitFor(`document.readyState === 'complete' && window.__ZEPHRO_HOST__`);
  return { host, page };
}

/** Lets go of the page and stops the host unless it has ended already. */
export async function stopHost(host: ChildProcess, page: DevToolsPage): Promise<void> {
  page.close();
  if (host.exitCode === null) {
    host.kill('SIGTERM');
    await exitOf(host);
  }
}

export function exitOf(child: ChildProcess): Promise<number | null> {
  if (child.exitCode !== null) return Promise.resolve(child.exitCode);
  return new Promise((resolve) => child.once('exit', (code) => resolve(code)));
}

/** The host's window on an X display, seen and closed as a window manager would. */
export class HostWindow {
  constructor(private readonly display: string) {}

  state(): string {
    return spawnSync(windowTool, ['state', 'Zephro'], {
      env: { DISPLAY: this.display },
      encoding: 'utf8',
    }).stdout.trim();
  }

  async waitForState(state: string): Promise<void> {
    await expect.poll(() => this.state(), { timeout: 10_000 }).toBe(state);
  }

  close(): void {
    this.act('close');
  }

  /** Asks the window manager to iconify the window, as its minimise button does. */
  minimise(): void {
    this.act('minimise');
  }

  /** Asks the window manager to bring the window back, as a taskbar entry does. */
  restore(): void {
    this.act('restore');
  }

  private act(command: 'close' | 'minimise' | 'restore'): void {
    const done = spawnSync(windowTool, [command, 'Zephro'], { env: { DISPLAY: this.display } });
    expect(done.status).toBe(0);
  }
}
