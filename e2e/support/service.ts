// Starts and stops the real zephro-service for end-to-end tests: a fresh data directory per
// test file (or a shared one for several nodes), extra allowed origins, peers and node url,
// and a wait until /api/health answers.
import { spawn, type ChildProcess } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const serviceBinary = fileURLToPath(new URL('../../build/service/zephro-service', import.meta.url));

export interface ServiceOptions {
  /** Loopback port; the interface's built-in primary origin is 127.0.0.1:3001. */
  port?: number;
  /** A data directory to share between nodes; it is left in place at stop. */
  dataDir?: string;
  /** Origins allowed besides the host's and the dev server's, e.g. the static server of ui/dist. */
  allowOrigins?: string[];
  peers?: string[];
  nodeUrl?: string;
  /** Messages a user may send a second; tests seed history far faster than a person types. */
  messagesPerSecond?: number;
  /** Argon2id at the production cost; by default the service hashes at its test cost. */
  productionPasswordHashing?: boolean;
  /** Further command-line options, e.g. the media server's. */
  extraArgs?: string[];
  /** Variables added to the service's environment. */
  env?: Record<string, string>;
}

export interface RunningService {
  url: string;
  dataDir: string;
  /** Stops the service with SIGTERM and removes its own data directory. */
  stop(): Promise<void>;
  /** Kills the service at once (SIGKILL), as a crash would; the data directory stays. */
  kill(): Promise<void>;
  /** What the service wrote to its standard output and error so far. */
  output(): string;
}

const startTimeoutMs = 10_000;
const stopTimeoutMs = 5_000;

export async function startService(options: ServiceOptions = {}): Promise<RunningService> {
  const port = options.port ?? defaultServicePort();
  const url = `http://127.0.0.1:${port}`;
  const ownDataDir = options.dataDir === undefined;
  const dataDir = options.dataDir ?? (await mkdtemp(path.join(tmpdir(), 'zephro-e2e-')));

  const args = ['--listen', `127.0.0.1:${port}`, '--data', dataDir];
  for (const origin of options.allowOrigins ?? []) args.push('--allow-origin', origin);
  for (const peer of options.peers ?? []) args.push('--peer', peer);
  if (options.nodeUrl) args.push('--node-url', options.nodeUrl);
  if (!options.productionPasswordHashing) args.push('--password-hash-cost', 'test');
  args.push('--messages-per-second', String(options.messagesPerSecond ?? 1000));
  args.push(...(options.extraArgs ?? []));

  const child = spawn(serviceBinary, args, {
    stdio: ['ignore', 'pipe', 'pipe'],
    env: { ...process.env, ...options.env },
  });
  let stderr = '';
  let output = '';
  child.stdout?.on('data', (chunk: Buffer) => (output += chunk.toString()));
  child.stderr?.on('data', (chunk: Buffer) => {
    stderr += chunk.toString();
    output += chunk.toString();
  });
  const exited = new Promise<number | null>((resolve) => child.once('exit', resolve));

  try {
    await waitForHealth(url, exited);
  } catch (error) {
    child.kill('SIGKILL');
    if (ownDataDir) await rm(dataDir, { recursive: true, force: true });
    throw new Error(
      `zephro-service did not start on ${url}: ${(error as Error).message}\n${stderr}`,
    );
  }

  const end = async (signal: NodeJS.Signals, removeData: boolean) => {
    await stopProcess(child, exited, signal);
    if (removeData) await rm(dataDir, { recursive: true, force: true });
  };
  return {
    url,
    dataDir,
    stop: () => end('SIGTERM', ownDataDir),
    kill: () => end('SIGKILL', false),
    output: () => output,
  };
}

async function waitForHealth(url: string, exited: Promise<number | null>): Promise<void> {
  let gone: number | null | undefined;
  void exited.then((code) => (gone = code));
  const deadline = Date.now() + startTimeoutMs;
  while (Date.now() < deadline) {
    if (gone !== undefined) throw new Error(`exited with code ${gone}`);
    try {
      const reply = await fetch(`${url}/api/health`, { signal: AbortSignal.timeout(1000) });
      if (reply.ok) return;
    } catch {
      // not listening yet
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(`no answer from /api/health within ${startTimeoutMs} ms`);
}

async function stopProcess(
  child: ChildProcess,
  exited: Promise<number | null>,
  signal: NodeJS.Signals,
): Promise<void> {
  if (child.exitCode !== null || child.signalCode !== null) return;
  child.kill(signal);
  const timer = setTimeout(() => child.kill('SIGKILL'), stopTimeoutMs);
  await exited;
  clearTimeout(timer);
}

/** A loopback port that nothing listens on right now, for a further node of the service. */
export async function freeLoopbackPort(): Promise<number> {
  const probe = createServer();
  await new Promise<void>((ready, fail) => {
    probe.once('error', fail);
    probe.listen(0, '127.0.0.1', ready);
  });
  const address = probe.address();
  await new Promise((closed) => probe.close(closed));
  if (address === null || typeof address === 'string') throw new Error('no loopback port');
  return address.port;
}

/**
 * The port of the interface's primary origin: 3001 as deployed, or the one a test build was made
 * for with ZEPHRO_PRIMARY_ORIGIN (so several checkouts can run their suites side by side).
 */
function defaultServicePort(): number {
  const origin = process.env.ZEPHRO_PRIMARY_ORIGIN;
  return origin ? Number(new URL(origin).port) : 3001;
}
