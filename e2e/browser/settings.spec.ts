import { expect, test, type Page } from '@playwright/test';
import {
  newAccount,
  openSignedInPage,
  registerThroughApi,
  signInThroughUi,
} from '../support/accounts';
import { openChannel, sendThroughInput } from '../support/chatPage';
import { serverWithMember } from '../support/community';
import { useEnvironment } from '../support/environment';
import { directMessageEntry, friendsView, goHome } from '../support/friends';
import { mainLayout, signInScreen } from '../support/screens';

const env = useEnvironment();

/** Opens the settings dialog from the user panel's gear, on the given tab. */
async function openSettings(page: Page, tab: string) {
  await page.getByRole('button', { name: 'Настройки' }).click();
  const dialog = page.getByRole('dialog', { name: 'Настройки' });
  await dialog.getByRole('tab', { name: tab }).click();
  return dialog;
}

/** A PNG of the given size drawn in the page: noise down the left eighth, the rest transparent. */
async function noisyPng(page: Page, width: number, height: number): Promise<Buffer> {
  const base64 = await page.evaluate(
    async ([w, h]) => {
      const canvas = new OffscreenCanvas(w, h);
      const context = canvas.getContext('2d')!;
      const pixels = context.createImageData(w / 8, h);
      for (let i = 0; i < pixels.data.length; i += 1) {
        pixels.data[i] = i % 4 === 3 ? 255 : Math.floor(Math.random() * 256);
      }
      context.putImageData(pixels, 0, 0);
      const bytes = new Uint8Array(await (await canvas.convertToBlob()).arrayBuffer());
      let binary = '';
      for (let i = 0; i < bytes.length; i += 0x8000) {
        binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
      }
      return btoa(binary);
    },
    [width, height],
  );
  return Buffer.from(base64, 'base64');
}

/** Clicks `control`, which opens the file chooser, and chooses a PNG there. */
async function chooseImage(page: Page, control: () => Promise<void>, png: Buffer) {
  const chooser = page.waitForEvent('filechooser');
  await control();
  await (await chooser).setFiles({ name: 'picture.png', mimeType: 'image/png', buffer: png });
}

/** The natural size of a loaded picture. */
const pictureSize = (picture: ReturnType<Page['locator']>) =>
  picture.evaluate((image: HTMLImageElement) => [image.naturalWidth, image.naturalHeight]);

const toast = (page: Page, text: string) => page.getByText(text, { exact: true });

test('a profile changed in the account tab shows to another member', async ({ browser }) => {
  test.setTimeout(90_000);
  const { ownerAccount, memberAccount, channel } = await serverWithMember(env.service.url);
  const anna = await openSignedInPage(browser, env.appUrl, ownerAccount);
  const boris = await openSignedInPage(browser, env.appUrl, memberAccount);
  await openChannel(boris, channel.name);
  const members = boris.getByRole('complementary', { name: 'Участники' });
  await expect(members).toContainText(ownerAccount.nickname);

  const account = await openSettings(anna, 'Аккаунт');
  await chooseImage(
    anna,
    () => account.getByRole('button', { name: 'Сменить аватарку' }).click(),
    await noisyPng(anna, 4000, 1000),
  );
  // Reading and scaling a picture of several megabytes takes seconds on a busy machine.
  await expect(toast(anna, 'Аватарка обновлена')).toBeVisible({ timeout: 30_000 });

  const nickname = `Анна Новая ${Date.now() % 1000}`;
  await account.getByRole('textbox', { name: 'Ник' }).fill(`  ${nickname}  `);
  await account.getByRole('button', { name: 'Сохранить' }).click();
  await expect(toast(anna, 'Ник обновлён')).toBeVisible();
  await expect(account.getByRole('button', { name: 'Сохранить' })).toBeDisabled();

  await account.getByRole('radio', { name: /Золото/ }).click();
  await expect(toast(anna, 'Рамка применена')).toBeVisible();
  await expect(account.getByRole('radio', { name: /Золото/ })).toHaveAttribute(
    'aria-checked',
    'true',
  );

  await chooseImage(
    anna,
    () => account.getByRole('button', { name: 'Загрузить баннер' }).click(),
    await noisyPng(anna, 2000, 800),
  );
  await expect(toast(anna, 'Баннер обновлён')).toBeVisible({ timeout: 30_000 });
  await expect(account.getByRole('button', { name: 'Сбросить', exact: true })).toBeEnabled();
  await account.getByRole('button', { name: 'Закрыть' }).click();

  // Boris sees the change live in the member list: the new name in the gold frame.
  const annaRow = members.getByRole('listitem').filter({ hasText: nickname });
  await expect(annaRow).toBeVisible();
  await expect(annaRow.locator('[data-frame="gold"]')).toBeVisible();

  // Her profile page shows the compressed avatar and banner.
  await annaRow.getByRole('button').click();
  const profile = boris.getByRole('region', { name: 'Профиль', exact: true });
  await expect(profile.getByRole('heading', { name: nickname })).toBeVisible();
  await expect.poll(() => pictureSize(profile.locator('img').first())).toEqual([680, 272]);
  await expect
    .poll(() => pictureSize(profile.locator('[data-frame="gold"] img')))
    .toEqual([256, 64]);
  await boris.context().close();
  await anna.context().close();
});

test('the light theme is applied to the whole window and survives a restart', async ({
  browser,
}) => {
  const account = newAccount('Света');
  await registerThroughApi(env.service.url, account);
  const page = await openSignedInPage(browser, env.appUrl, account);
  const sidebar = page.getByRole('complementary', { name: 'Каналы' });
  const background = (element: ReturnType<Page['locator']>) =>
    element.evaluate((node) => getComputedStyle(node).backgroundColor);
  expect(await background(sidebar)).toBe('rgb(7, 7, 7)');

  const dialog = await openSettings(page, 'Интерфейс');
  await dialog.getByRole('radio', { name: /Светлая/ }).click();
  await expect(dialog.getByRole('radio', { name: /Светлая/ })).toContainText('✓ Сейчас так');
  expect(await background(sidebar)).toBe('rgb(247, 247, 249)');
  expect(await background(dialog)).toBe('rgb(255, 255, 255)');

  await page.reload();
  await expect(mainLayout(page)).toBeVisible();
  await expect(page.locator('html')).toHaveAttribute('data-theme', 'light');
  expect(await background(sidebar)).toBe('rgb(247, 247, 249)');
  expect(await background(page.getByRole('navigation', { name: 'Серверы' }))).toBe(
    'rgb(226, 227, 232)',
  );
  await page.context().close();
});

test('after a sign-out the next user sees nothing of the previous one', async ({ browser }) => {
  test.setTimeout(90_000);
  const { ownerAccount, memberAccount, owner, member, server, channel } = await serverWithMember(
    env.service.url,
  );
  // Anna and Boris are friends, with a direct message between them.
  const befriend = (token: string, path: string) =>
    fetch(`${env.service.url}${path}`, {
      method: 'POST',
      headers: { Authorization: `Bearer ${token}` },
    });
  await befriend(owner.token, `/api/users/${member.userId}/friend-request`);
  await befriend(member.token, `/api/users/${owner.userId}/friend-request/accept`);
  const nextAccount = newAccount('Вера');
  await registerThroughApi(env.service.url, nextAccount);

  const page = await openSignedInPage(browser, env.appUrl, ownerAccount);
  await openChannel(page, channel.name);
  await sendThroughInput(page, 'секрет клуба');
  await goHome(page);
  await expect(friendsView(page)).toContainText(memberAccount.nickname);

  const dialog = await openSettings(page, 'Аккаунт');
  const logout = page.waitForResponse((response) => response.url().endsWith('/api/logout'));
  await dialog.getByRole('button', { name: 'Выйти' }).click();
  expect((await logout).status()).toBe(200);
  await expect(signInScreen(page)).toBeVisible();
  await expect(dialog).toBeHidden();
  const saved = () => page.evaluate(() => localStorage.getItem('zephro-v3') ?? '');
  await expect.poll(saved).not.toContain(server.id);
  expect(await saved()).not.toContain('секрет клуба');

  await signInThroughUi(page, nextAccount);
  const checkNothingOfAnna = async () => {
    const rail = page.getByRole('navigation', { name: 'Серверы' });
    await expect(rail.getByRole('button', { name: /Друзья/ })).toBeVisible();
    await expect(rail.getByRole('button', { name: server.name })).toHaveCount(0);
    await goHome(page);
    await expect(friendsView(page)).not.toContainText(memberAccount.nickname);
    await expect(directMessageEntry(page, memberAccount.nickname)).toHaveCount(0);
    expect(await saved()).not.toContain('секрет клуба');
  };
  await checkNothingOfAnna();
  await page.reload();
  await expect(mainLayout(page)).toBeVisible();
  await checkNothingOfAnna();
  await page.context().close();
});
