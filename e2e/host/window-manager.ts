import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync, mkdtempSync } from 'node:fs';
import path from 'node:path';

/**
 * Openbox on a virtual display, so that windows get frames and minimising really iconifies
 * them (under a bare X server nothing does). Its settings and caches go to `scratch`.
 */
export class WindowManager {
  private constructor(private readonly process: ChildProcess) {}

  static async start(display: string, scratch: string): Promise<WindowManager> {
    const home = mkdtempSync(path.join(scratch, 'wm-'));
    const ready = path.join(home, 'ready');
    const process = spawn('openbox', ['--startup', `touch ${ready}`], {
      env: { PATH: globalThis.process.env.PATH, HOME: home, DISPLAY: display },
      stdio: 'ignore',
    });
    const deadline = Date.now() + 10_000;
    while (!existsSync(ready)) {
      if (process.exitCode !== null) throw new Error(`openbox exited with ${process.exitCode}`);
      if (Date.now() > deadline) throw new Error('openbox did not start within 10 s');
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    return new WindowManager(process);
  }

  async stop(): Promise<void> {
    if (this.process.exitCode !== null || this.process.signalCode !== null) return;
    const exited = new Promise((resolve) => this.process.once('exit', resolve));
    this.process.kill('SIGTERM');
    await exited;
  }
}
