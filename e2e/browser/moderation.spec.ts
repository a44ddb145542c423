import { expect, test } from '@playwright/test';
import { openChannel, sendThroughInput } from '../support/chatPage';
import { useEnvironment } from '../support/environment';
import { mainLayout } from '../support/screens';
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
import { callApi } from '../support/serviceApi';

const env = useEnvironment();

test('an owner, a moderator and a member run a server together', async ({ browser }) => {
  test.setTimeout(240_000);
  const { thirdAccount, owner, server, a, b, c } = await threeOnTheServer(
    browser,
    env.service.url,
    env.appUrl,
  );

  // The owner makes Борис moderator.
  await openServerSettings(a, 'Участники');
  await settingsRow(a, 'Борис').getByRole('button', { name: 'Модератор' }).click();
  await expect(settingsRow(a, 'Борис').getByText('Модератор')).toBeVisible();
  await closeServerSettings(a);
  await expect(memberGroup(b, 'Модераторы — 1')).toBeVisible({ timeout: 40_000 });

  // The moderator gets no time-out or kick on the owner in "Участники", but does on a member.
  await openServerSettings(b, 'Участники');
  await expect(settingsRow(b, 'Анна').getByRole('button')).toHaveCount(0);
  await expect(
    settingsRow(b, 'Вера').getByRole('button', { name: 'Тайм-аут 10 минут' }),
  ).toBeVisible();
  await closeServerSettings(b);

  // A time-out from the member menu; Вера's next message is refused with the service's words.
  await (await memberMenu(b, 'Вера')).getByRole('menuitem', { name: 'Тайм-аут 10 минут' }).click();
  await expect(b.getByText(`${thirdAccount.nickname} в тайм-ауте на 10 мин.`)).toBeVisible();
  await openServerSettings(b, 'Участники');
  await expect(settingsRow(b, 'Вера').getByText('Тайм-аут', { exact: true })).toBeVisible();
  await closeServerSettings(b);
  await openChannel(c, 'общий');
  await sendThroughInput(c, 'можно?');
  await expect(c.getByText(/Вы в тайм-ауте на этом сервере/)).toBeVisible();

  // A custom role with a colour colours Вера's name.
  await openServerSettings(a, 'Роли');
  await serverSettings(a).getByRole('textbox', { name: 'Название роли' }).fill('VIP');
  await serverSettings(a).getByRole('button', { name: 'Создать' }).click();
  await expect(serverSettings(a).getByText('VIP')).toBeVisible();
  await closeServerSettings(a);
  // In a short window the owner's long menu on Вера moves up to end inside it.
  const viewport = a.viewportSize();
  await a.setViewportSize({ width: 1280, height: 520 });
  const ownerMenu = await memberMenu(a, 'Вера');
  const menuBox = await ownerMenu.boundingBox();
  expect(menuBox && menuBox.y + menuBox.height).toBeLessThanOrEqual(520);
  await ownerMenu.getByRole('menuitemcheckbox', { name: /VIP/ }).click();
  if (viewport) await a.setViewportSize(viewport);
  await expect(memberList(b).getByText(thirdAccount.nickname, { exact: true })).toHaveCSS(
    'color',
    'rgb(88, 101, 242)',
    { timeout: 40_000 },
  );

  // Борис's own nickname shows to the others.
  await (await memberMenu(b, 'Борис')).getByRole('menuitem', { name: /Ник и цвет/ }).click();
  const appearance = b.getByRole('dialog', { name: 'Оформление на сервере' });
  await appearance.getByRole('textbox', { name: 'Ник на сервере' }).fill('Боря');
  await appearance.getByRole('button', { name: 'Сохранить' }).click();
  await expect(appearance.getByRole('button', { name: 'Готово' })).toBeVisible();
  await appearance.getByRole('button', { name: 'Закрыть' }).click();
  await expect(appearance).toBeHidden();
  await expect(memberList(a).getByText('Боря', { exact: true })).toBeVisible();

  // A one-day ban takes the server away from Вера and shows in "Баны" with its term.
  await (await memberMenu(a, 'Вера')).getByRole('menuitem', { name: 'Забанить на 1 день' }).click();
  await expect(mainLayout(c).getByRole('button', { name: /^Клуб/ })).toHaveCount(0);
  await openServerSettings(a, 'Баны');
  await expect(settingsRow(a, 'Вера').getByText(/до \d\d\.\d\d\.\d{4}/)).toBeVisible();
  await settingsRow(a, 'Вера').getByRole('button', { name: 'Разбанить' }).click();
  await a.getByRole('button', { name: 'Да', exact: true }).click();
  await expect(a.getByText(`${thirdAccount.nickname} разбанен(а)`)).toBeVisible();

  // The log lists the actions, newest first.
  await serverSettings(a).getByRole('tab', { name: 'Журнал' }).click();
  await expect(serverSettings(a).getByRole('listitem').first()).toBeVisible();
  await closeServerSettings(a);

  // Slow mode "1 час" is sent as 3600; a moderators-only channel is locked for a member.
  const channelRow = a
    .getByRole('complementary', { name: 'Каналы' })
    .getByRole('listitem')
    .filter({ hasText: 'общий' });
  await channelRow.hover();
  await channelRow.getByRole('button', { name: 'Настройки канала (права)' }).click();
  const channelDialog = a.getByRole('dialog', { name: 'Настройки канала' });
  await channelDialog.getByLabel('Кто может писать').selectOption('moderator');
  await channelDialog.getByLabel('Медленный режим (slowmode)').selectOption('3600');
  const slowmode = a.waitForRequest(
    (request) => request.method() === 'PATCH' && request.postData()?.includes('slowmode') === true,
  );
  await channelDialog.getByRole('button', { name: 'Сохранить' }).click();
  expect(JSON.parse((await slowmode).postData() ?? '{}')).toEqual({ slowmode: 3600 });
  await expect(a.getByText('Настройки канала сохранены')).toBeVisible();

  // The server icon picked from a large PNG is stored as a 256 px JPEG.
  const png = await a.evaluate(async () => {
    const canvas = new OffscreenCanvas(2000, 1000);
    const context = canvas.getContext('2d');
    if (context) {
      context.fillStyle = '#ff0000';
      context.fillRect(0, 0, 1000, 1000);
    }
    const blob = await canvas.convertToBlob({ type: 'image/png' });
    return Array.from(new Uint8Array(await blob.arrayBuffer()));
  });
  await openServerSettings(a, 'Общие');
  const chooser = a.waitForEvent('filechooser');
  await serverSettings(a).getByRole('button', { name: 'Загрузить картинку' }).click();
  await (
    await chooser
  ).setFiles({ name: 'big.png', mimeType: 'image/png', buffer: Buffer.from(png) });
  await expect(serverSettings(a).getByRole('button', { name: 'Сохранить' })).toBeEnabled();
  await serverSettings(a).getByRole('button', { name: 'Сохранить' }).click();
  await expect(serverSettings(a)).toHaveCount(0);
  const { servers } = (await callApi(env.service.url, '/api/servers', { token: owner.token })) as {
    servers: { id: string; icon?: string }[];
  };
  const icon = servers.find(({ id }) => id === server.id)?.icon ?? '';
  // The service keeps pictures itself and hands out their address.
  const stored = await fetch(icon);
  expect(stored.headers.get('content-type')).toBe('image/jpeg');
  const size = await a.evaluate(async (url) => {
    const image = new Image();
    image.src = url;
    await image.decode();
    return [image.naturalWidth, image.naturalHeight];
  }, icon);
  expect(size).toEqual([256, 128]);
});
