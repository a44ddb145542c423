// What the owner's management of a server looks like from the other members' seats: a new
// moderator's place in the member list, a channel only moderators may write in, a member's own
// nickname and colour, and the log of what was done.
import { expect, test, type Page } from '@playwright/test';
import { messageInput, messageRow, openChannel, sendThroughInput } from '../support/chatPage';
import { useEnvironment } from '../support/environment';
import {
  closeServerSettings,
  memberGroup,
  memberList,
  memberMenu,
  openServerSettings,
  serverSettings,
  settingsRow,
  threeOnTheServer,
} from '../support/serverPages';

const env = useEnvironment();

// The member list reloads every 30 s at the latest.
const MEMBER_LIST_WAIT = { timeout: 40_000 };

const channels = (page: Page) => page.getByRole('complementary', { name: 'Каналы' });
const channelRow = (page: Page, name: string) =>
  channels(page).getByRole('listitem').filter({ hasText: name });

test('the others see a new moderator, a read-only channel, an own colour and the log', async ({
  browser,
}) => {
  test.setTimeout(240_000);
  const { ownerAccount, memberAccount, thirdAccount, a, b, c } = await threeOnTheServer(
    browser,
    env.service.url,
    env.appUrl,
  );
  const [anna, boris, vera] = [
    ownerAccount.nickname,
    memberAccount.nickname,
    thirdAccount.nickname,
  ];

  // Борис becomes moderator: Вера sees him move under "Модераторы" with the shield.
  await openServerSettings(a, 'Участники');
  await settingsRow(a, boris).getByRole('button', { name: 'Модератор' }).click();
  await expect(settingsRow(a, boris).getByText('Модератор')).toBeVisible();
  await closeServerSettings(a);
  const moderators = memberGroup(c, 'Модераторы — 1');
  await expect(moderators).toBeVisible(MEMBER_LIST_WAIT);
  await expect(moderators.getByRole('button', { name: new RegExp(boris) })).toBeVisible();
  await expect(moderators.getByLabel('Модератор', { exact: true })).toBeVisible();
  await expect(memberGroup(c, 'Участники — 1')).toContainText(vera);
  await expect(memberGroup(c, 'Участники — 1')).not.toContainText(boris);

  // "общий" becomes moderators-only: Вера gets the lock and a composer she cannot write in;
  // the moderator keeps writing.
  await channelRow(a, 'общий').hover();
  await channelRow(a, 'общий').getByRole('button', { name: 'Настройки канала (права)' }).click();
  const channelDialog = a.getByRole('dialog', { name: 'Настройки канала' });
  await channelDialog.getByLabel('Кто может писать').selectOption('moderator');
  await channelDialog.getByRole('button', { name: 'Сохранить' }).click();
  await expect(a.getByText('Настройки канала сохранены')).toBeVisible();
  await expect(
    channelRow(c, 'общий').getByRole('img', { name: 'Вы не можете писать в этом канале' }),
  ).toBeVisible();
  await openChannel(c, 'общий');
  await expect(messageInput(c)).toBeDisabled();
  await expect(messageInput(c)).toHaveAttribute('placeholder', 'Чтение...');
  await expect(channelRow(b, 'общий').getByRole('img')).toHaveCount(0);

  // Борис picks his own nickname and colour; both show to the others, in the list and the chat.
  await (await memberMenu(b, boris)).getByRole('menuitem', { name: /Ник и цвет/ }).click();
  const appearance = b.getByRole('dialog', { name: 'Оформление на сервере' });
  await appearance.getByRole('textbox', { name: 'Ник на сервере' }).fill('Боря');
  await appearance.getByRole('button', { name: 'Сохранить' }).click();
  await expect(appearance.getByRole('button', { name: 'Готово' })).toBeVisible();
  await appearance.getByRole('radio', { name: '#EB459E' }).click();
  await expect(appearance.getByRole('radio', { name: '#EB459E' })).toBeChecked();
  await appearance.press('Escape');
  const pink = 'rgb(235, 69, 158)';
  for (const page of [a, c]) {
    await expect(memberList(page).getByText('Боря', { exact: true })).toHaveCSS('color', pink);
  }
  await openChannel(b, 'общий');
  await sendThroughInput(b, 'правила в закрепе');
  const author = messageRow(c, 'правила в закрепе').getByText('Боря', { exact: true });
  await expect(author).toHaveCSS('color', pink);

  // The owner adds a channel and renames it; the log shows what was done, newest first.
  const textChannels = channels(a).getByRole('region', { name: 'Текстовые каналы' });
  await textChannels.getByRole('button', { name: 'Создать канал' }).click();
  await textChannels.getByPlaceholder('название-канала').fill('правила');
  await textChannels.getByPlaceholder('название-канала').press('Enter');
  await channelRow(a, 'правила').hover();
  await channelRow(a, 'правила').getByRole('button', { name: 'Переименовать канал' }).click();
  const renameField = channels(a).getByRole('textbox', { name: 'Новое название канала' });
  await renameField.fill('устав');
  await renameField.press('Enter');
  await expect(channelRow(a, 'устав')).toBeVisible();

  await openServerSettings(a, 'Журнал');
  const entries = serverSettings(a).getByRole('list', { name: 'Журнал' }).getByRole('listitem');
  await expect(entries.locator('span:first-child')).toHaveText([
    `${anna} переименовал канал «правила» → устав`,
    `${anna} создал канал «правила»`,
    `${anna} изменил роль участника «${boris}» → модератор`,
  ]);
  await expect(entries.first()).toContainText(/\d\d\.\d\d\.\d{4}, \d\d:\d\d:\d\d/);
  await closeServerSettings(a);
});
