import { expect, test, type Browser, type Page } from '@playwright/test';
import { openSignedInPage } from '../support/accounts';
import { addChannelThroughApi, serverWithMember } from '../support/community';
import { useEnvironment } from '../support/environment';
import { sendChatThroughRoom } from '../support/roomSocket';
import { answerDialog, mainLayout } from '../support/screens';

const env = useEnvironment();

const OWNER_CANNOT_LEAVE =
  'Вы владелец сервера — чтобы удалить его, используйте «Настройки сервера» → «Удалить сервер».';

const sidebar = (page: Page) => page.getByRole('complementary', { name: 'Каналы' });
const startsWith = (text: string) => new RegExp(`^${text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}`);
const serverTile = (page: Page, name: string) =>
  mainLayout(page).getByRole('button', { name: startsWith(name) });
const channelButton = (page: Page, name: string) =>
  sidebar(page).getByRole('button', { name: startsWith(name) });
const channelRow = (page: Page, name: string) =>
  sidebar(page)
    .getByRole('listitem')
    .filter({ has: page.getByRole('button', { name: startsWith(name) }) });

/** An owner and a member of the server "Клуб", each signed in on a page of their own. */
async function ownerAndMember(browser: Browser) {
  const { ownerAccount, memberAccount, owner, server } = await serverWithMember(env.service.url);
  const ownerPage = await openSignedInPage(browser, env.appUrl, ownerAccount);
  const memberPage = await openSignedInPage(browser, env.appUrl, memberAccount);
  for (const page of [ownerPage, memberPage])
    await expect(channelButton(page, 'общий')).toBeVisible();
  await waitForLiveUpdates(memberPage, owner.token, server.id);
  return { server, owner, ownerPage, memberPage };
}

/**
 * Waits until the page hears of changes made elsewhere, which it does once its realtime
 * connection is up: a channel the owner adds shows in its sidebar.
 */
async function waitForLiveUpdates(page: Page, ownerToken: string, serverId: string) {
  let attempt = 0;
  await expect(async () => {
    attempt += 1;
    const name = `проверка-${attempt}`;
    await addChannelThroughApi(env.service.url, ownerToken, serverId, name);
    await expect(channelButton(page, name)).toBeVisible({ timeout: 2000 });
  }).toPass({ timeout: 20_000 });
}

test('a channel created, renamed and deleted shows for both; leaving the server removes it', async ({
  browser,
}) => {
  const { ownerPage, memberPage } = await ownerAndMember(browser);
  const pages = [ownerPage, memberPage];

  const textGroup = sidebar(ownerPage).getByRole('region', { name: 'Текстовые каналы' });
  await textGroup.getByRole('button', { name: 'Создать канал' }).click();
  await textGroup.getByPlaceholder('название-канала').fill('  Новости Дня ');
  await textGroup.getByPlaceholder('название-канала').press('Enter');
  for (const page of pages) await expect(channelButton(page, 'новости-дня')).toBeVisible();

  await channelRow(ownerPage, 'новости-дня').hover();
  await channelRow(ownerPage, 'новости-дня')
    .getByRole('button', { name: 'Переименовать канал' })
    .click();
  const renameField = sidebar(ownerPage).getByRole('textbox', { name: 'Новое название канала' });
  await expect(renameField).toHaveValue('новости-дня');
  await renameField.fill('Анонсы');
  await renameField.press('Enter');
  for (const page of pages) {
    await expect(channelButton(page, 'Анонсы')).toBeVisible();
    await expect(channelButton(page, 'новости-дня')).toHaveCount(0);
  }

  await channelRow(ownerPage, 'Анонсы').hover();
  await channelRow(ownerPage, 'Анонсы').getByRole('button', { name: 'Удалить канал' }).click();
  expect(await answerDialog(ownerPage, 'Подтверждение', 'Да')).toBe(
    'Удалить канал «#Анонсы»? Это действие необратимо.',
  );
  for (const page of pages) await expect(channelButton(page, 'Анонсы')).toHaveCount(0);

  await sidebar(ownerPage).getByRole('button', { name: 'Клуб' }).click();
  await ownerPage.getByRole('menuitem', { name: 'Покинуть сервер' }).click();
  expect(await answerDialog(ownerPage, 'Покинуть сервер', 'Понятно')).toBe(OWNER_CANNOT_LEAVE);

  await sidebar(memberPage).getByRole('button', { name: 'Клуб' }).click();
  await memberPage.getByRole('menuitem', { name: 'Покинуть сервер' }).click();
  await expect(serverTile(memberPage, 'Клуб')).toHaveCount(0);
  // Nobody is left without a server: the refresh after leaving creates one.
  await expect(serverTile(memberPage, 'Мой сервер')).toBeVisible();
  await expect(serverTile(ownerPage, 'Клуб')).toBeVisible();
});

test('a message in a channel the reader is not in shows as unread on the channel and the server', async ({
  browser,
}) => {
  const { server, owner, memberPage } = await ownerAndMember(browser);
  const general = server.channels.find((channel) => channel.type === 'text');
  if (!general) throw new Error('the new server has no text channel');

  await sendChatThroughRoom(env.service.url, owner.token, general.id, 'Привет!');
  await expect(channelButton(memberPage, general.name)).toHaveText(`${general.name}1`);

  await mainLayout(memberPage).getByRole('button', { name: 'Друзья' }).click();
  await expect(serverTile(memberPage, 'Клуб')).toHaveAccessibleName('Клуб — 1 непрочитанных');
  await expect(serverTile(memberPage, 'Клуб')).toHaveText('КЛ1');

  await serverTile(memberPage, 'Клуб').click();
  await expect(serverTile(memberPage, 'Клуб')).toHaveText('КЛ');
  await channelButton(memberPage, general.name).click();
  await expect(channelButton(memberPage, general.name)).toHaveText(general.name);
});
