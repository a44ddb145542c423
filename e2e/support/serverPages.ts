// The member list, the member menu and the server settings dialog as a user reaches them.
import { expect, type Browser, type Page } from '@playwright/test';
import { newAccount, openSignedInPage, registerThroughApi } from './accounts';
import { joinServerThroughApi, serverWithMember } from './community';
import { mainLayout } from './screens';

export const memberList = (page: Page) => page.getByRole('complementary', { name: 'Участники' });

/** A group of the member list by its heading, e.g. "Модераторы — 1". */
export const memberGroup = (page: Page, heading: string) =>
  memberList(page).getByRole('region', { name: heading });

export const serverSettings = (page: Page) =>
  page.getByRole('dialog', { name: 'Настройки сервера' });

/** A row of the server settings dialog's current tab. */
export const settingsRow = (page: Page, name: string) =>
  serverSettings(page).getByRole('listitem').filter({ hasText: name });

/** Opens the server settings from the server menu at the given tab. */
export async function openServerSettings(page: Page, tab: string, server = 'Клуб') {
  await page
    .getByRole('complementary', { name: 'Каналы' })
    .getByRole('button', { name: server, exact: true })
    .click();
  await page.getByRole('menuitem', { name: 'Настройки сервера' }).click();
  await serverSettings(page)
    .getByRole('tab', { name: new RegExp(`^${tab}`) })
    .click();
}

export async function closeServerSettings(page: Page) {
  await serverSettings(page).getByRole('button', { name: 'Закрыть' }).click();
}

/** Opens the member menu on a member of the list, as a right click does. */
export async function memberMenu(page: Page, name: string) {
  await memberList(page)
    .getByRole('button', { name: new RegExp(name) })
    .click({ button: 'right' });
  return page.getByRole('menu', { name: new RegExp(name) });
}

/**
 * "Клуб" with its owner Анна and the members Борис and Вера, each signed in in a browser
 * context of their own (a, b and c) with the server open and its member list in.
 */
export async function threeOnTheServer(browser: Browser, serviceUrl: string, appUrl: string) {
  const { ownerAccount, memberAccount, owner, server } = await serverWithMember(serviceUrl);
  const thirdAccount = newAccount('Вера');
  const third = await registerThroughApi(serviceUrl, thirdAccount);
  await joinServerThroughApi(serviceUrl, owner.token, third.token, server.id);
  const [a, b, c] = [
    await openSignedInPage(browser, appUrl, ownerAccount),
    await openSignedInPage(browser, appUrl, memberAccount),
    await openSignedInPage(browser, appUrl, thirdAccount),
  ];
  for (const page of [a, b, c]) {
    await mainLayout(page).getByRole('button', { name: /^Клуб/ }).click();
    await expect(memberGroup(page, 'Участники — 2')).toBeVisible();
  }
  return { ownerAccount, memberAccount, thirdAccount, owner, server, a, b, c };
}
