// The built-in updater end to end: the real service serves a release from its updates folder,
// the real host runs from a portable folder made by `scripts/package`, and the page's update
// dialog drives the download, the signature check, the folder swap and the restart.
import { spawn, spawnSync, type ChildProcess } from 'node:child_process';
import { createHash } from 'node:crypto';
import {
  copyFileSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  readlinkSync,
  rmSync,
  statSync,
  writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { expect, test } from '@playwright/test';
import { startService, type RunningService } from '../support/service';
import { DevToolsPage } from './devtools-page';
import { exitOf, freePort, freshHome, hostEnvironment, repo } from './host-process';
import { VirtualDisplay } from './virtual-display';

const testKey = path.join(repo, 'build/update-signing/test.key');
const offeredVersion = '99.0.0';
const packageName = `zephro-${offeredVersion}-linux-x86_64.tar.gz`;

let display: VirtualDisplay;
let scratch: string;
let archive: string;

test.describe.configure({ mode: 'serial', timeout: 120_000 });

test.beforeAll(async () => {
  test.skip(!existsSync(testKey), 'this build trusts a configured key, not the test key');
  display = await VirtualDisplay.start();
  scratch = mkdtempSync(path.join(tmpdir(), 'zephro-update-e2e-'));
  // The archive the updater expects, made as a release makes it.
  const made = run(path.join(repo, 'scripts/package'), ['portable'], {
    ZEPHRO_PACKAGE_DIR: path.join(scratch, 'made'),
  });
  archive = path.join(scratch, 'made', readdirSync(path.join(scratch, 'made'))[0]);
  expect(made, 'scripts/package portable').toContain(archive);
});

test.afterAll(async () => {
  await display?.stop();
  if (scratch) rmSync(scratch, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
});

function run(command: string, args: string[], env: Record<string, string> = {}): string {
  const result = spawnSync(command, args, { env: { ...process.env, ...env }, encoding: 'utf8' });
  expect(result.status, `${command} ${args.join(' ')}\n${result.stderr}`).toBe(0);
  return result.stdout + result.stderr;
}

/** A portable install of the archive in a folder of its own, with a file only it has. */
function installPortable(name: string): string {
  const parent = path.join(scratch, name);
  mkdirSync(parent);
  run('tar', ['-xzf', archive, '-C', parent]);
  writeFileSync(path.join(parent, 'zephro', 'from-the-old-release.txt'), 'old');
  return path.join(parent, 'zephro');
}

/** Publishes the archive as the offered release, signed with `secretKey`. */
function publish(name: string, secretKey: string): string {
  const updates = path.join(scratch, name);
  mkdirSync(updates);
  const published = path.join(updates, packageName);
  copyFileSync(archive, published);
  run('minisign', ['-S', '-s', secretKey, '-m', published, '-t', `zephro ${offeredVersion}`]);
  writeFileSync(
    path.join(updates, 'latest.json'),
    JSON.stringify({
      version: offeredVersion,
      notes: 'Обновление для проверки',
      platforms: { 'linux-x86_64': { url: packageName } },
    }),
  );
  return updates;
}

/** Every file under `folder` with its contents' hash and its inode. */
function snapshot(folder: string): Record<string, string> {
  const files: Record<string, string> = {};
  for (const name of readdirSync(folder, { recursive: true }) as string[]) {
    const file = path.join(folder, name);
    if (!statSync(file).isFile()) continue;
    files[name] =
      createHash('sha256').update(readFileSync(file)).digest('hex') +
      ` inode ${statSync(file).ino}`;
  }
  return files;
}

interface HostRun {
  host: ChildProcess;
  page: DevToolsPage;
  port: number;
  errors: () => string;
}

async function startHost(folder: string): Promise<HostRun> {
  const port = await freePort();
  const host = spawn(path.join(folder, 'zephro'), [], {
    env: hostEnvironment(freshHome(scratch), {
      DISPLAY: display.display,
      QTWEBENGINE_REMOTE_DEBUGGING: String(port),
    }),
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  let errors = '';
  host.stderr!.on('data', (chunk) => (errors += chunk));
  const page = await DevToolsPage.connect(port, 'zephro-app://main/');
  await page.waitFor(`document.readyState === 'complete' && window.__ZEPHRO_HOST__`);
  return { host, page, port, errors: () => errors };
}

/** Clicks the button whose text is `name`. */
async function click(page: DevToolsPage, name: string): Promise<void> {
  await page.waitFor(
    `[...document.querySelectorAll('button')].some((b) => b.textContent.trim() === ${JSON.stringify(name)})`,
  );
  await page.evaluate(
    `[...document.querySelectorAll('button')].find((b) => b.textContent.trim() === ${JSON.stringify(name)}).click()`,
  );
}

/** Keeps every text the page shows from now on, so that a short-lived state is not missed. */
async function recordTexts(page: DevToolsPage): Promise<void> {
  await page.evaluate(`(() => {
    window.__seenTexts = new Set();
    const keep = () => window.__seenTexts.add(document.body.innerText);
    new MutationObserver(keep).observe(document.body, { subtree: true, childList: true, characterData: true });
  })()`);
}

/** The process running the executable `file`, found by its /proc entry. */
function processRunning(file: string): number | undefined {
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (readlinkSync(`/proc/${entry}/exe`) === file) return Number(entry);
    } catch {
      // gone, or not ours to read
    }
  }
  return undefined;
}

test('a signed release is offered, downloaded, installed over the folder, and restarted', async () => {
  const folder = installPortable('signed-app');
  const before = snapshot(folder);
  const updates = publish('signed-updates', testKey);
  const service: RunningService = await startService({ extraArgs: ['--updates-dir', updates] });
  const { host, page, port, errors } = await startHost(folder);
  let restarted: number | undefined;
  try {
    // The automatic check 4 s after the start opens the dialog.
    await page.waitFor(
      `document.body.innerText.includes('Доступна новая версия v${offeredVersion}')`,
      20_000,
    );
    expect(await page.evaluate<string>('document.body.innerText')).toContain(
      'Текущая версия: v0.7.22',
    );
    await recordTexts(page);
    await click(page, 'Обновить сейчас');
    await page.waitFor(
      `document.querySelector('[role=alert]') || [...window.__seenTexts].some((text) =>
        text.includes('Обновление установлено, перезапускаем…'))`,
      60_000,
    );
    const seen = await page.evaluate<string[]>('[...window.__seenTexts]');
    expect(seen.at(-1)).not.toContain('Подпись'); // no error instead of the install
    expect(seen.some((text) => text.includes('Скачиваем обновление…'))).toBe(true);
    expect(seen.some((text) => /\d+%/.test(text))).toBe(true);
    expect(await exitOf(host)).toBe(0);

    const after = snapshot(folder);
    expect(Object.keys(after).sort()).toEqual(
      Object.keys(before)
        .filter((name) => name !== 'from-the-old-release.txt')
        .sort(),
    );
    expect(after['zephro']).not.toEqual(before['zephro']); // a new file, not the old one kept
    expect(readdirSync(path.dirname(folder))).toEqual(['zephro']);

    // The new instance runs the new executable and shows the interface again.
    await expect
      .poll(() => (restarted = processRunning(path.join(folder, 'zephro'))), {
        timeout: 15_000,
      })
      .toBeDefined();
    const newPage = await DevToolsPage.connect(port, 'zephro-app://main/');
    await newPage.waitFor(`document.body?.innerText.includes('Zephro')`, 20_000);
    expect(await newPage.evaluate(`__ZEPHRO_HOST__.invoke('get_app_version')`)).toBe('0.7.22');
    newPage.close();
  } finally {
    page.close();
    if (host.exitCode === null) host.kill();
    if (restarted) process.kill(restarted, 'SIGTERM');
    await service.stop();
  }
  expect(errors()).not.toContain('[updater]');
});

test('a package whose signature does not match changes no file and says so', async () => {
  const otherKey = path.join(scratch, 'other.key');
  run('minisign', ['-G', '-W', '-p', path.join(scratch, 'other.pub'), '-s', otherKey]);
  const folder = installPortable('tampered-app');
  const before = snapshot(folder);
  const updates = publish('tampered-updates', otherKey);
  const service = await startService({ extraArgs: ['--updates-dir', updates] });
  const { host, page, errors } = await startHost(folder);
  try {
    await page.waitFor(
      `document.body.innerText.includes('Доступна новая версия v${offeredVersion}')`,
      20_000,
    );
    await click(page, 'Обновить сейчас');
    await page.waitFor(
      `document.body.innerText.includes('Подпись обновления не прошла проверку: обновление не установлено.')`,
      30_000,
    );
    expect(await page.evaluate<string>('document.body.innerText')).toContain('Обновить сейчас');
    expect(snapshot(folder)).toEqual(before);
    expect(readdirSync(path.dirname(folder))).toEqual(['zephro']);
    expect(host.exitCode).toBeNull();
    expect(errors()).toContain('signed by another key');
  } finally {
    page.close();
    host.kill();
    await exitOf(host);
    await service.stop();
  }
});
