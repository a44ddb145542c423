import { spawn, type ChildProcess } from 'node:child_process';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { repo } from './host-process';

const fakeDesktopTool = path.join(repo, 'build/host/tests/zephro-fake-desktop-services');

/** A private D-Bus session bus, as a desktop session starts one. */
export class SessionBus {
  private constructor(
    private readonly daemon: ChildProcess,
    readonly address: string,
  ) {}

  static async start(): Promise<SessionBus> {
    const daemon = spawn('dbus-daemon', ['--session', '--nofork', '--print-address=1'], {
      stdio: ['ignore', 'pipe', 'ignore'],
    });
    const address = await new Promise<string>((resolve, reject) => {
      createInterface({ input: daemon.stdout! }).once('line', resolve);
      daemon.once('exit', (code) => reject(new Error(`dbus-daemon exited with ${code}`)));
      daemon.once('error', reject);
    });
    return new SessionBus(daemon, address.trim());
  }

  async stop(): Promise<void> {
    if (this.daemon.exitCode !== null) return;
    const exited = new Promise((resolve) => this.daemon.once('exit', resolve));
    this.daemon.kill('SIGTERM');
    await exited;
  }
}

export interface SentNotification {
  id: number;
  appName: string;
  summary: string;
  body: string;
  actions: string[];
  hints: Record<string, unknown>;
  timeout: number;
}

type DesktopLine =
  | { ready: true }
  | { notify: SentNotification }
  | { trayItem: string; pid: number }
  | { trayMenu: string[] };

/**
 * The desktop's notification service and tray host, played by a test tool on the session bus:
 * it reports what the host sends and acts as the user would.
 */
export class FakeDesktop {
  private readonly lines: DesktopLine[] = [];
  private readonly waiters: Array<() => void> = [];

  private constructor(private readonly tool: ChildProcess) {
    createInterface({ input: tool.stdout! }).on('line', (line) => {
      this.lines.push(JSON.parse(line) as DesktopLine);
      this.waiters.splice(0).forEach((wake) => wake());
    });
  }

  static async start(bus: SessionBus): Promise<FakeDesktop> {
    const tool = spawn(fakeDesktopTool, [], {
      env: { PATH: process.env.PATH, DBUS_SESSION_BUS_ADDRESS: bus.address },
      stdio: ['pipe', 'pipe', 'inherit'],
    });
    const desktop = new FakeDesktop(tool);
    await desktop.next((line) => ('ready' in line ? true : undefined));
    return desktop;
  }

  /** The first line from `from` on that `pick` accepts, waiting up to `timeoutMs` for it. */
  async next<T>(
    pick: (line: DesktopLine) => T | undefined,
    { from = 0, timeoutMs = 10_000 } = {},
  ): Promise<T> {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      for (const line of this.lines.slice(from)) {
        const picked = pick(line);
        if (picked !== undefined) return picked;
      }
      const left = deadline - Date.now();
      if (left <= 0)
        throw new Error(`the desktop saw nothing of the kind: ${JSON.stringify(this.lines)}`);
      await new Promise<void>((resolve) => {
        const timer = setTimeout(resolve, left);
        this.waiters.push(() => {
          clearTimeout(timer);
          resolve();
        });
      });
    }
  }

  /** How many lines it has printed so far; pass it as `from` to wait for newer ones. */
  get seen(): number {
    return this.lines.length;
  }

  notification(from = 0): Promise<SentNotification> {
    return this.next((line) => ('notify' in line ? line.notify : undefined), { from });
  }

  trayItem(from = 0): Promise<{ trayItem: string; pid: number }> {
    return this.next((line) => ('trayItem' in line ? line : undefined), { from });
  }

  async trayMenu(): Promise<string[]> {
    const from = this.seen;
    this.send('tray-menu');
    return this.next((line) => ('trayMenu' in line ? line.trayMenu : undefined), { from });
  }

  /** Sends one command: "click ID", "tray-activate", "tray-choose LABEL". */
  send(command: string): void {
    this.tool.stdin!.write(`${command}\n`);
  }

  async stop(): Promise<void> {
    if (this.tool.exitCode !== null) return;
    const exited = new Promise((resolve) => this.tool.once('exit', resolve));
    this.tool.stdin!.end();
    await exited;
  }
}
