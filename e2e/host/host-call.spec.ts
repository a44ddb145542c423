import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { expect, test, type Browser } from '@playwright/test';
import { serverWithMember } from '../support/community';
import { useEnvironment } from '../support/environment';
import {
  audioEnergyReceivedInPage,
  audioFixtures,
  callTiles,
  energyReceivedOver,
  expectConnectedTo,
  joinVoiceChannel,
  launchWithMicrophone,
  openCallPage,
  recordPeerConnectionsInPage,
} from '../support/voice';
import { DevToolsPage } from './devtools-page';
import { exitOf, freePort, hostBinary, hostEnvironment, signedInHome } from './host-process';
import { VirtualDisplay } from './virtual-display';

// A call between the desktop host and a browser: the host's web view gets the microphone through
// its permission handler, connects to the browser's peer and both really hear each other.
const env = useEnvironment();

let display: VirtualDisplay;
let browser: Browser;
let speech: string;
let scratch: string;

test.beforeAll(async () => {
  expect(existsSync(hostBinary), `${hostBinary} is built`).toBe(true);
  scratch = mkdtempSync(path.join(tmpdir(), 'zephro-host-call-'));
  speech = audioFixtures().speech;
  [display, browser] = await Promise.all([VirtualDisplay.start(), launchWithMicrophone(speech)]);
});

test.afterAll(async () => {
  await browser?.close();
  await display?.stop();
  if (scratch) rmSync(scratch, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
});

/** The call's tile of the participant in the host's page. */
const hostTile = (name: string) =>
  `document.querySelector('ul[aria-label="Участники звонка"] li[aria-label=${JSON.stringify(name)}]')`;

test('the host and a browser call each other: both connect, hear each other, and leaving ends it', async () => {
  test.setTimeout(120_000);
  const { server, owner, ownerAccount, memberAccount } = await serverWithMember(env.service.url);
  const voice = server.channels.find(({ type }) => type === 'voice');
  if (!voice) throw new Error('the new server has no voice channel');

  const port = await freePort();
  const host = spawn(hostBinary, [], {
    env: hostEnvironment(signedInHome(scratch, owner.token), {
      DISPLAY: display.display,
      QTWEBENGINE_REMOTE_DEBUGGING: String(port),
      // The same fake speech as the browser's microphone; loopback candidates for a network
      // that may have nothing else.
      QTWEBENGINE_CHROMIUM_FLAGS: [
        '--disable-gpu',
        '--use-fake-device-for-media-stream',
        `--use-file-for-fake-audio-capture=${speech}`,
        '--allow-loopback-in-peer-connection',
      ].join(' '),
    }),
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  let hostErrors = '';
  host.stderr!.on('data', (chunk) => (hostErrors += chunk));
  const page = await DevToolsPage.connect(port, 'zephro-app://main/');
  try {
    // Peer connections are recorded from the first script on, as in the browser.
    // Scripts for new documents take effect only once the page domain is enabled.
    await page.send('Page.enable');
    await page.send('Page.addScriptToEvaluateOnNewDocument', {
      source: `(${recordPeerConnectionsInPage.toString()})()`,
    });
    await page.send('Page.reload');
    await page.waitFor(
      `window.__peers && document.querySelector('nav[aria-label="Серверы"]')`,
      30_000,
    );
    const listener = await openCallPage(browser, env.appUrl, memberAccount);

    await test.step('the host joins the voice channel and sees itself speaking', async () => {
      const voiceButton = `[...document.querySelectorAll('aside[aria-label="Каналы"] button')]
        .find((button) => button.textContent.startsWith(${JSON.stringify(voice.name)}))`;
      await page.waitFor(voiceButton, 20_000);
      await page.evaluate(`${voiceButton}.click()`);
      await page.waitFor(hostTile(ownerAccount.nickname), 20_000);
      await page.waitFor(`${hostTile(ownerAccount.nickname)}?.dataset.speaking === 'true'`, 20_000);
    });

    await test.step('the browser joins; each side sees the other connected', async () => {
      await joinVoiceChannel(listener, voice.name);
      await expectConnectedTo(listener, ownerAccount.nickname, 30_000);
      await page.waitFor(
        `${hostTile(memberAccount.nickname)}?.textContent.includes('В канале')`,
        30_000,
      );
    });

    await test.step('sound flows both ways', async () => {
      await expect
        .poll(() => energyReceivedOver(listener, 1000), { timeout: 20_000 })
        .toBeGreaterThan(0.001);
      const energyInHost = () =>
        page.evaluate<number>(`(${audioEnergyReceivedInPage.toString()})()`);
      const before = await energyInHost();
      await expect
        .poll(async () => (await energyInHost()) - before, { timeout: 20_000 })
        .toBeGreaterThan(0.001);
    });

    await test.step('the host leaves: its tile goes from the browser', async () => {
      await page.evaluate(
        `document.querySelector('button[aria-label="Завершить звонок"]').click()`,
      );
      await expect(
        callTiles(listener).getByRole('listitem', { name: ownerAccount.nickname }),
      ).toHaveCount(0, { timeout: 15_000 });
    });
  } finally {
    page.close();
    host.kill('SIGTERM');
    await exitOf(host);
  }
  expect(hostErrors).not.toContain('Segmentation');
});
