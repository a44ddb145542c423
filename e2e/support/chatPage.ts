// The chat panel as a user sees it: its region, message rows and input, and the way to a channel.
import { expect, type Page } from '@playwright/test';

export const chat = (page: Page) => page.getByRole('region', { name: 'Чат' });

/** A row of the timeline (not a line of the pinned panel) holding the text. */
export const messageRow = (page: Page, text: string) =>
  chat(page).locator('.chat-panel__messages > li').filter({ hasText: text });

export const messageInput = (page: Page) => page.getByRole('textbox', { name: 'Сообщение' });

/** Opens a text channel from the sidebar, as a user would. */
export async function openChannel(page: Page, name: string) {
  await page
    .getByRole('complementary', { name: 'Каналы' })
    .getByRole('button', { name: new RegExp(`^${name}`) })
    .click();
  await expect(page.getByRole('heading', { name })).toBeVisible();
}

/** Sends what is typed, pressing Enter again until the room connection has taken it. */
export async function sendThroughInput(page: Page, text: string) {
  await messageInput(page).fill(text);
  await expect(async () => {
    await messageInput(page).press('Enter');
    await expect(messageInput(page)).toHaveValue('', { timeout: 500 });
  }).toPass();
}
