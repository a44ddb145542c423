import { expect, test, type Page } from '@playwright/test';
import { newAccount, openSignedInPage, registerThroughApi } from '../support/accounts';
import { createServerThroughApi } from '../support/community';
import { useEnvironment } from '../support/environment';
import { goHome, twoFriends } from '../support/friends';
import { mainLayout } from '../support/screens';

const env = useEnvironment();

const dialog = (page: Page, title: string) => page.getByRole('dialog', { name: title });
const serverHeader = (page: Page, name: string) =>
  page.getByRole('complementary', { name: 'Каналы' }).getByRole('button', { name });

/** Opens the server's invite-friends dialog from the header menu of the open server. */
async function openInviteFriends(page: Page, serverName: string) {
  await mainLayout(page)
    .getByRole('button', { name: new RegExp(`^${serverName}`) })
    .click();
  await serverHeader(page, serverName).click();
  await page.getByRole('menuitem', { name: 'Пригласить друзей' }).click();
  return dialog(page, 'Пригласить друзей');
}

/** Pastes the text into the join-by-link dialog opened from the home sidebar, and submits it. */
async function joinByLink(page: Page, text: string) {
  await goHome(page);
  await page.getByRole('button', { name: 'Вступить по ссылке' }).click();
  const join = dialog(page, 'Вступить по ссылке');
  await join.getByRole('textbox').fill(text);
  await join.getByRole('button', { name: 'Вступить на сервер' }).click();
  return join;
}

test('a link for one use lets the first user in and turns the next one away', async ({
  browser,
}) => {
  const ownerAccount = newAccount('Анна');
  const secondAccount = newAccount('Борис');
  const thirdAccount = newAccount('Вера');
  const owner = await registerThroughApi(env.service.url, ownerAccount);
  await registerThroughApi(env.service.url, secondAccount);
  await registerThroughApi(env.service.url, thirdAccount);
  await createServerThroughApi(env.service.url, owner.token, 'Клуб');
  const anna = await openSignedInPage(browser, env.appUrl, ownerAccount);

  const invite = await openInviteFriends(anna, 'Клуб');
  await invite
    .getByRole('combobox', { name: 'Сколько раз можно использовать' })
    .selectOption({ label: '1 использование' });
  await invite.getByRole('button', { name: 'Создать ссылку' }).click();
  const linkField = invite.getByRole('textbox', { name: 'Ссылка-приглашение' });
  await expect(linkField).toHaveValue(/invite\//);
  await expect(invite).toContainText(
    'Можно использовать 1 раз. Любой, у кого есть ссылка, сможет вступить.',
  );
  const link = await linkField.inputValue();

  const boris = await openSignedInPage(browser, env.appUrl, secondAccount);
  const borisJoin = await joinByLink(boris, link);
  await expect(borisJoin).toHaveCount(0);
  await expect(boris.getByText('Вы вступили на сервер «Клуб»')).toBeVisible();
  await expect(serverHeader(boris, 'Клуб')).toBeVisible();

  const vera = await openSignedInPage(browser, env.appUrl, thirdAccount);
  const veraJoin = await joinByLink(vera, link);
  await expect(veraJoin.getByRole('alert')).toHaveText('Ссылка-приглашение больше не действует');
  await expect(veraJoin.getByRole('textbox')).toHaveValue(link);
});

test('an invitation sent from the invite-friends dialog, accepted from the rail', async ({
  browser,
}) => {
  const { annaAccount, borisAccount, anna: owner } = await twoFriends(env.service.url);
  await createServerThroughApi(env.service.url, owner.token, 'Клуб');
  const anna = await openSignedInPage(browser, env.appUrl, annaAccount);
  const boris = await openSignedInPage(browser, env.appUrl, borisAccount);

  const invite = await openInviteFriends(anna, 'Клуб');
  const friendRow = invite.getByRole('listitem').filter({ hasText: borisAccount.nickname });
  await friendRow.getByRole('button', { name: 'Пригласить' }).click();
  await expect(friendRow).toContainText('Отправлено');

  const invitesButton = mainLayout(boris).getByRole('button', { name: 'Приглашения в серверы' });
  await expect(invitesButton).toContainText('1');
  await invitesButton.click();
  const invites = dialog(boris, 'Приглашения в серверы');
  await expect(invites).toContainText('приглашает на сервер «Клуб»');
  await invites.getByRole('button', { name: 'Принять' }).click();

  await expect(invites).toHaveCount(0);
  await expect(serverHeader(boris, 'Клуб')).toBeVisible();
  await expect(invitesButton).not.toContainText('1');
});
