// Friendship set up straight through the service, and the home screen's parts as a user sees them.
import { expect, type Page } from '@playwright/test';
import { newAccount, registerThroughApi, type Account } from './accounts';
import type { ApiUser } from './serviceApi';

async function post(serviceUrl: string, token: string, path: string): Promise<void> {
  const response = await fetch(`${serviceUrl}${path}`, {
    method: 'POST',
    headers: { Authorization: `Bearer ${token}` },
  });
  if (!response.ok) throw new Error(`POST ${path} failed with ${response.status}`);
}

/** Two new accounts that are friends; resolves to their accounts and tokens. */
export async function twoFriends(serviceUrl: string) {
  const annaAccount = newAccount('Анна');
  const borisAccount = newAccount('Борис');
  const anna = await registerThroughApi(serviceUrl, annaAccount);
  const boris = await registerThroughApi(serviceUrl, borisAccount);
  await post(
    serviceUrl,
    anna.token,
    `/api/users/${encodeURIComponent(boris.userId)}/friend-request`,
  );
  await post(
    serviceUrl,
    boris.token,
    `/api/users/${encodeURIComponent(anna.userId)}/friend-request/accept`,
  );
  return { annaAccount, borisAccount, anna, boris } satisfies Record<string, Account | ApiUser>;
}

/** Leaves any server for the home screen, through the rail's friends button. */
export async function goHome(page: Page): Promise<void> {
  const rail = page.getByRole('navigation', { name: 'Серверы' });
  // A signed-in user always ends up with a server: until the first refresh has listed it (or
  // created "Мой сервер" for a new user), that refresh can still make it active and take the
  // user away from the home screen after the click.
  await expect(rail.getByRole('listitem').first()).toBeVisible({ timeout: 20_000 });
  // A click made while the saved selection is still being restored can be overtaken by it:
  // click again until the friends view shows.
  await expect(async () => {
    await rail.getByRole('button', { name: 'Друзья' }).click();
    await expect(page.getByRole('tabpanel')).toBeVisible({ timeout: 2_000 });
  }).toPass({ timeout: 20_000 });
}

export const sidebar = (page: Page) => page.getByRole('complementary', { name: 'Каналы' });

/** A friend's entry in the home sidebar's direct-message list. */
export const directMessageEntry = (page: Page, nickname: string) =>
  sidebar(page)
    .getByRole('region', { name: 'Личные сообщения' })
    .getByRole('listitem')
    .filter({ hasText: nickname });

/** The main area's friends view. */
export const friendsView = (page: Page) => page.getByRole('tabpanel');
