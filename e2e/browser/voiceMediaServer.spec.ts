import { expect, test, type Browser, type Page } from '@playwright/test';
import { serverWithMember } from '../support/community';
import { useEnvironment } from '../support/environment';
import {
  audioFixtures,
  expectConnectedTo,
  joinVoiceChannel,
  launchWithMicrophone,
  openCallPage,
} from '../support/voice';

// The service hands out media-server tokens for a loopback port where nothing listens (one
// beside this checkout's service port, so parallel checkouts do not share it).
const servicePort = Number(
  new URL(process.env.ZEPHRO_PRIMARY_ORIGIN ?? 'http://127.0.0.1:3001').port,
);
const DEAD_MEDIA_SERVER = `ws://127.0.0.1:${servicePort + 1000}`;
const env = useEnvironment({
  serviceArgs: [
    '--livekit-url',
    DEAD_MEDIA_SERVER,
    '--livekit-key',
    'test-key',
    '--livekit-secret',
    'test-secret-that-is-long-enough-for-hs256',
  ],
});

const SFU_TOAST = 'Не удалось подключиться к голосовому серверу (SFU): ';

/**
 * Runs in the page: keeps the text of every toast shown from now on. A toast lives 5 s, so
 * one that came and went while the test waited for something else is still counted.
 */
function recordToastsInPage(): void {
  const shown: string[] = [];
  (window as unknown as { __toasts: string[] }).__toasts = shown;
  new MutationObserver((records) => {
    for (const record of records) {
      for (const node of record.addedNodes) {
        if (!(node instanceof Element)) continue;
        const toasts = node.matches('.toast') ? [node] : [...node.querySelectorAll('.toast')];
        for (const toast of toasts) shown.push(toast.textContent ?? '');
      }
    }
  }).observe(document.body, { childList: true, subtree: true });
}

const sfuToastsShown = (page: Page) =>
  page.evaluate(
    (prefix) =>
      (window as unknown as { __toasts: string[] }).__toasts.filter((text) =>
        text.startsWith(prefix),
      ).length,
    SFU_TOAST,
  );

let browser: Browser;
test.beforeAll(async () => {
  browser = await launchWithMicrophone(audioFixtures().speech);
});
test.afterAll(async () => {
  await browser?.close();
});

test('a dead media server: two failed tries, one toast, and the call connects peer to peer', async () => {
  const { server, ownerAccount, memberAccount } = await serverWithMember(env.service.url);
  const voice = server.channels.find(({ type }) => type === 'voice');
  if (!voice) throw new Error('the new server has no voice channel');
  const owner = await openCallPage(browser, env.appUrl, ownerAccount);
  const member = await openCallPage(browser, env.appUrl, memberAccount);
  const failures: string[] = [];
  for (const page of [owner, member]) {
    page.on('console', (message) => {
      if (message.text().startsWith('livekit connect failed')) failures.push(message.text());
    });
  }

  for (const page of [owner, member]) await page.evaluate(recordToastsInPage);

  // Both join at once, so both fall back to the mesh at about the same moment and each finds
  // the other already listed: the offers cross, and only one pair of connections may survive.
  await Promise.all([joinVoiceChannel(owner, voice.name), joinVoiceChannel(member, voice.name)]);

  for (const page of [owner, member]) {
    await expect.poll(() => sfuToastsShown(page), { timeout: 20_000 }).toBe(1);
  }
  await expectConnectedTo(owner, memberAccount.nickname, 30_000);
  await expectConnectedTo(member, ownerAccount.nickname, 30_000);
  expect(failures.filter((text) => text.includes('(attempt 1/2)'))).toHaveLength(2);
  expect(failures.filter((text) => text.includes('(attempt 2/2)'))).toHaveLength(2);
  for (const page of [owner, member]) expect(await sfuToastsShown(page)).toBe(1);
});
