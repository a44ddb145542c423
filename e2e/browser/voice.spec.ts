import { expect, test, type Browser, type Page } from '@playwright/test';
import { newAccount, registerThroughApi, type Account } from '../support/accounts';
import { joinServerThroughApi, serverWithMember } from '../support/community';
import { useEnvironment } from '../support/environment';
import {
  audioFixtures,
  callTiles,
  energyReceivedOver,
  expectConnectedTo,
  joinVoiceChannel,
  launchWithMicrophone,
  openCallPage,
} from '../support/voice';

const env = useEnvironment();

let speaking: Browser;
let silent: Browser;

test.beforeAll(async () => {
  const { speech, silence } = audioFixtures();
  speaking = await launchWithMicrophone(speech);
  silent = await launchWithMicrophone(silence);
});
test.afterAll(async () => {
  await speaking?.close();
  await silent?.close();
});

const signedIn = (browser: Browser, account: Account) => openCallPage(browser, env.appUrl, account);

/** The owner (speaking) and the member (silent) of a fresh server, with its voice channel. */
async function community() {
  const setup = await serverWithMember(env.service.url);
  const voice = setup.server.channels.find(({ type }) => type === 'voice');
  if (!voice) throw new Error('the new server has no voice channel');
  const speaker = await signedIn(speaking, setup.ownerAccount);
  const listener = await signedIn(silent, setup.memberAccount);
  return { ...setup, voice, speaker, listener };
}

const ownTile = (page: Page, name: string) => callTiles(page).getByRole('listitem', { name });

test('two users hear each other; mute stops the sound, deafen silences playback, leaving removes the tile', async () => {
  const { voice, speaker, listener, ownerAccount, memberAccount, owner, server } =
    await community();

  await joinVoiceChannel(speaker, voice.name);
  await expect(callTiles(speaker)).toBeVisible();
  await joinVoiceChannel(listener, voice.name);
  await expectConnectedTo(speaker, memberAccount.nickname);
  await expectConnectedTo(listener, ownerAccount.nickname);

  // The speaker sees its own tile speaking; the listener really receives sound.
  await expect(ownTile(speaker, ownerAccount.nickname)).toHaveAttribute('data-speaking', 'true', {
    timeout: 15_000,
  });
  await expect
    .poll(() => energyReceivedOver(listener, 1000), { timeout: 15_000 })
    .toBeGreaterThan(0.001);

  // Muted, the speaker sends silence: the energy the listener receives stops growing.
  await speaker.getByRole('button', { name: 'Выключить микрофон' }).last().click();
  await expect(ownTile(speaker, ownerAccount.nickname)).not.toHaveAttribute(
    'data-speaking',
    'true',
  );
  await expect
    .poll(() => energyReceivedOver(listener, 1000), { timeout: 10_000 })
    .toBeLessThan(1e-6);
  await speaker.getByRole('button', { name: 'Включить микрофон' }).last().click();

  // Deafened, the listener's playback of the speaker is muted.
  await listener.getByRole('button', { name: 'Выключить звук' }).last().click();
  await expect(listener.locator(`#peer-audio-${owner.userId}`)).toHaveAttribute(
    'data-muted',
    'true',
  );
  await listener.getByRole('button', { name: 'Включить звук' }).last().click();
  await expect(listener.locator(`#peer-audio-${owner.userId}`)).toHaveAttribute(
    'data-muted',
    'false',
  );

  // A third user joins: everyone is connected to everyone.
  const third = newAccount('Вера');
  const thirdUser = await registerThroughApi(env.service.url, third);
  await joinServerThroughApi(env.service.url, owner.token, thirdUser.token, server.id);
  const thirdPage = await signedIn(silent, third);
  await joinVoiceChannel(thirdPage, voice.name);
  await expectConnectedTo(thirdPage, ownerAccount.nickname);
  await expectConnectedTo(thirdPage, memberAccount.nickname);
  for (const page of [speaker, listener]) await expectConnectedTo(page, third.nickname);
  await expect(speaker.getByText('3 участника')).toBeVisible();

  // Leaving takes the tile away on the others' screens.
  await thirdPage.getByRole('button', { name: 'Завершить звонок' }).click();
  for (const page of [speaker, listener]) {
    await expect(callTiles(page).getByRole('listitem', { name: third.nickname })).toHaveCount(0);
  }
});

test("a timed-out member's join is refused with the service's text", async () => {
  const { voice, listener, owner, member, server } = await community();
  const response = await fetch(
    `${env.service.url}/api/servers/${server.id}/members/${member.userId}/timeout`,
    {
      method: 'POST',
      headers: { authorization: `Bearer ${owner.token}`, 'content-type': 'application/json' },
      body: JSON.stringify({ minutes: 5 }),
    },
  );
  expect(response.ok).toBe(true);

  await joinVoiceChannel(listener, voice.name);
  await expect(
    listener.getByText(/^Вы в тайм-ауте на этом сервере до .* \(ещё 5 мин\.\)$/),
  ).toBeVisible();
  await expect(callTiles(listener).getByRole('listitem')).toHaveCount(1);
});
