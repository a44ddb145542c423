import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { expect, test } from '@playwright/test';
import { startService, type RunningService } from '../support/service';
import { hostBinary } from './host-process';
import { VirtualDisplay } from './virtual-display';

export interface HostDesk {
  /** The X display the host's window opens on. */
  readonly display: string;
  /** A folder for the file's host homes, removed after its last test. */
  readonly scratch: string;
  /** The service on the interface's primary origin. */
  readonly service: RunningService;
}

/**
 * Gives the calling host test file a virtual display, a scratch folder and a service of its
 * own, started before its first test and stopped after its last.
 */
export function useHostDesk(name: string): HostDesk {
  let display: VirtualDisplay | undefined;
  let scratch: string | undefined;
  let service: RunningService | undefined;
  const started = <T>(value: T | undefined, what: string): T => {
    if (value === undefined) throw new Error(`${what} is used outside a test`);
    return value;
  };

  test.beforeAll(async () => {
    expect(existsSync(hostBinary), `${hostBinary} is built`).toBe(true);
    scratch = mkdtempSync(path.join(tmpdir(), `zephro-${name}-`));
    [display, service] = await Promise.all([VirtualDisplay.start(), startService()]);
  });
  test.afterAll(async () => {
    await Promise.all([service?.stop(), display?.stop()]);
    if (scratch) rmSync(scratch, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  });

  return {
    get display() {
      return started(display, 'the display').display;
    },
    get scratch() {
      return started(scratch, 'the scratch folder');
    },
    get service() {
      return started(service, 'the service');
    },
  };
}
