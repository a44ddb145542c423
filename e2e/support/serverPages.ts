// The member list, the member menu and the server settings dialog as a user reaches them.
import type { Page } from '@playwright/test';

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
