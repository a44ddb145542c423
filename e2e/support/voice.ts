import { chromium, expect, type Browser, type BrowserContext, type Page } from '@playwright/test';
import { signInThroughUi, type Account } from './accounts';
import { mainLayout } from './screens';
import endToEnd from '../playwright.config';
import { execFileSync } from 'node:child_process';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const browserProject = endToEnd.projects?.find(({ name }) => name === 'browser');

/** The end-to-end browser's flags (fake media among them), with autoplay of received audio. */
const CALL_FLAGS = [
  ...(browserProject?.use?.launchOptions?.args ?? []),
  '--autoplay-policy=no-user-gesture-required',
];

/** Speech and silence as Chromium's fake microphone takes them: 16-bit mono 48 kHz, 20 s. */
export function audioFixtures(): { speech: string; silence: string } {
  const dir = mkdtempSync(join(tmpdir(), 'zephro-voice-'));
  const raw = join(dir, 'raw.wav');
  const speech = join(dir, 'speech.wav');
  const silence = join(dir, 'silence.wav');
  execFileSync('espeak-ng', [
    '-w',
    raw,
    'Привет, это проверка голосового канала. Раз, два, три, четыре, пять.',
  ]);
  execFileSync('sox', [
    raw,
    '-r',
    '48000',
    '-c',
    '1',
    '-b',
    '16',
    speech,
    'gain',
    '-n',
    '-1',
    'repeat',
    '6',
    'trim',
    '0',
    '20',
  ]);
  execFileSync('sox', ['-n', '-r', '48000', '-c', '1', '-b', '16', silence, 'trim', '0', '20']);
  return { speech, silence };
}

/** A Chromium whose every page hears the given file as its microphone. */
export function launchWithMicrophone(file: string): Promise<Browser> {
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: [...CALL_FLAGS, `--use-file-for-fake-audio-capture=${file}`],
  });
}

/**
 * Runs in the page before its own scripts: keeps every peer connection it makes in
 * `window.__peers`. Plain function, so a page driven over the DevTools protocol can take it too.
 */
export function recordPeerConnectionsInPage(): void {
  const Original = window.RTCPeerConnection;
  const made: RTCPeerConnection[] = [];
  (window as unknown as { __peers: RTCPeerConnection[] }).__peers = made;
  window.RTCPeerConnection = class extends Original {
    constructor(configuration?: RTCConfiguration) {
      super(configuration);
      made.push(this);
    }
  } as typeof RTCPeerConnection;
}

/** Keeps every peer connection the context's pages make within reach of the test. */
export async function recordPeerConnections(context: BrowserContext): Promise<void> {
  await context.addInitScript(recordPeerConnectionsInPage);
}

/** Runs in the page: the audio energy received so far over its open, recorded peer connections. */
export async function audioEnergyReceivedInPage(): Promise<number> {
  const peers = (window as unknown as { __peers: RTCPeerConnection[] }).__peers;
  let energy = 0;
  for (const peer of peers) {
    if (peer.connectionState === 'closed') continue;
    const stats = await peer.getStats();
    stats.forEach((report: { type: string; kind?: string; totalAudioEnergy?: number }) => {
      if (report.type === 'inbound-rtp' && report.kind === 'audio')
        energy += report.totalAudioEnergy ?? 0;
    });
  }
  return energy;
}

/** The audio energy the page has received so far over its open peer connections. */
export function receivedAudioEnergy(page: Page): Promise<number> {
  return page.evaluate(audioEnergyReceivedInPage);
}

/** How much audio energy arrives over the given time. */
export async function energyReceivedOver(page: Page, ms: number): Promise<number> {
  const before = await receivedAudioEnergy(page);
  await page.waitForTimeout(ms);
  return (await receivedAudioEnergy(page)) - before;
}

const sidebar = (page: Page) => page.getByRole('complementary', { name: 'Каналы' });

/** Clicks the voice channel in the sidebar. */
export async function joinVoiceChannel(page: Page, name: string): Promise<void> {
  await sidebar(page)
    .getByRole('button', { name: new RegExp(`^${name}`) })
    .first()
    .click();
}

/** The call's tiles. */
export const callTiles = (page: Page) => page.getByRole('list', { name: 'Участники звонка' });

/** Waits until the page shows the participant's tile as connected. */
export async function expectConnectedTo(page: Page, name: string, timeout = 20_000) {
  await expect(callTiles(page).getByRole('listitem', { name })).toContainText('В канале', {
    timeout,
  });
}

/** A page signed in as the account in a context of its own, its peer connections recorded. */
export async function openCallPage(browser: Browser, appUrl: string, account: Account) {
  const context = await browser.newContext();
  await recordPeerConnections(context);
  const page = await context.newPage();
  await page.goto(appUrl);
  // Several browsers on a loaded machine: the main layout may take longer than the usual wait.
  await signInThroughUi(page, account).catch(() =>
    expect(mainLayout(page)).toBeVisible({ timeout: 30_000 }),
  );
  return page;
}
