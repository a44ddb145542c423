import { test } from '@playwright/test';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { freeLoopbackPort, startService, type RunningService } from './service';
import { serveStatic, type StaticSite } from './staticServer';

// For scripts outside this folder (the benchmarks), where Playwright itself cannot be resolved.
export {
  expect,
  test,
  type BrowserContext,
  type Locator,
  type Page,
  type Route,
} from '@playwright/test';

const UI_DIST = fileURLToPath(new URL('../../ui/dist', import.meta.url));

export interface Environment {
  /** The built interface, served from its own loopback origin. */
  readonly appUrl: string;
  /** The service on the interface's primary origin. */
  readonly service: RunningService;
  /**
   * Stops the service, unless a test already stopped or killed it, and starts it again: on the
   * same data or on an empty database, announcing the given further nodes in /api/nodes.
   */
  restartService(options?: { freshData?: boolean; peers?: string[] }): Promise<void>;
  /**
   * Starts a further node of the same service on the same data, on a free loopback port. It is
   * stopped after the file's last test unless the test stops it sooner.
   */
  startNode(): Promise<RunningService>;
}

/**
 * Gives the calling test file the built interface and a service with a database of its own,
 * started before its first test and stopped after its last.
 */
export function useEnvironment(options: { serviceArgs?: string[] } = {}): Environment {
  let site: StaticSite | undefined;
  let service: RunningService | undefined;
  let dataDir: string | undefined;
  const nodes: RunningService[] = [];
  const started = <T>(value: T | undefined, what: string): T => {
    if (value === undefined) throw new Error(`${what} is used outside a test`);
    return value;
  };
  const start = async (peers?: string[]) => {
    dataDir ??= await mkdtemp(join(tmpdir(), 'zephro-e2e-'));
    service = await startService({
      allowOrigins: [started(site, 'the interface').origin],
      dataDir,
      peers,
      extraArgs: options.serviceArgs,
    });
  };
  const removeData = async () => {
    if (dataDir) await rm(dataDir, { recursive: true, force: true });
    dataDir = undefined;
  };

  test.beforeAll(async () => {
    site = await serveStatic(UI_DIST);
    await start();
  });
  test.afterAll(async () => {
    await Promise.all(nodes.splice(0).map((node) => node.stop()));
    await service?.stop();
    await removeData();
    await site?.close();
  });

  return {
    get appUrl() {
      return `${started(site, 'the interface').origin}/index.html`;
    },
    get service() {
      return started(service, 'the service');
    },
    async restartService({ freshData = false, peers } = {}) {
      await started(service, 'the service').stop();
      if (freshData) await removeData();
      await start(peers);
    },
    async startNode() {
      const node = await startService({
        port: await freeLoopbackPort(),
        allowOrigins: [started(site, 'the interface').origin],
        dataDir: started(dataDir, 'the data directory'),
      });
      nodes.push(node);
      return node;
    },
  };
}
