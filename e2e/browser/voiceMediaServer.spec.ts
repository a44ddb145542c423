import { expect, test, type Browser } from '@playwright/test';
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

  await joinVoiceChannel(owner, voice.name);
  await joinVoiceChannel(member, voice.name);

  const toast = /^Не удалось подключиться к голосовому серверу \(SFU\): /;
  for (const page of [owner, member]) {
    await expect(page.getByText(toast)).toHaveCount(1, { timeout: 20_000 });
  }
  await expectConnectedTo(owner, memberAccount.nickname, 30_000);
  await expectConnectedTo(member, ownerAccount.nickname, 30_000);
  expect(failures.filter((text) => text.includes('(attempt 1/2)'))).toHaveLength(2);
  expect(failures.filter((text) => text.includes('(attempt 2/2)'))).toHaveLength(2);
  for (const page of [owner, member]) await expect(page.getByText(toast)).toHaveCount(1);
});
