import { spawn, type ChildProcess } from 'node:child_process';

/** An Xvfb server on the first free display number, which Xvfb picks and reports itself. */
export class VirtualDisplay {
  private constructor(
    private readonly server: ChildProcess,
    readonly display: string,
  ) {}

  static async start(): Promise<VirtualDisplay> {
    const server = spawn(
      'Xvfb',
      ['-displayfd', '3', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp'],
      { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] },
    );
    const display = await new Promise<string>((resolve, reject) => {
      let text = '';
      let errors = '';
      server.stderr!.on('data', (chunk) => (errors += chunk));
      server.stdio[3]!.on('data', (chunk) => {
        text += chunk;
        if (text.includes('\n')) resolve(`:${text.trim()}`);
      });
      server.once('exit', (code) => reject(new Error(`Xvfb exited with ${code}: ${errors}`)));
      server.once('error', reject);
    });
    return new VirtualDisplay(server, display);
  }

  async stop(): Promise<void> {
    if (this.server.exitCode !== null) return;
    const exited = new Promise((resolve) => this.server.once('exit', resolve));
    this.server.kill('SIGTERM');
    await exited;
  }
}
