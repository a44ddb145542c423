import { expect, type Browser, type Page } from '@playwright/test';
import { mainLayout, signInForm } from './screens';
import { callApi, type ApiUser } from './serviceApi';

export interface Account {
  nickname: string;
  email: string;
  password: string;
}

let accountsMade = 0;

/** Details for a new account, unique within the test run. */
export function newAccount(nickname = 'Тестер'): Account {
  accountsMade += 1;
  const tag = `${process.pid}-${accountsMade}`;
  return {
    nickname: `${nickname} ${accountsMade}`,
    email: `user-${tag}@example.com`,
    password: `secret-${tag}`,
  };
}

/** Registers an account straight through the service; resolves to its token and user id. */
export async function registerThroughApi(serviceUrl: string, account: Account): Promise<ApiUser> {
  const reply = await callApi(serviceUrl, '/api/register', { method: 'POST', body: account });
  const { token, user } = reply as { token?: string; user?: { id?: string } };
  if (!token || !user?.id) throw new Error(`registration answered ${JSON.stringify(reply)}`);
  return { token, userId: user.id };
}

/** Registers through the sign-in screen shown on the page and waits for the main layout. */
export async function registerThroughUi(page: Page, account: Account): Promise<void> {
  const form = signInForm(page);
  await form.registerTab.click();
  await form.nickname.fill(account.nickname);
  await form.email.fill(account.email);
  await form.password.fill(account.password);
  await form.submit.click();
  await expect(mainLayout(page)).toBeVisible();
}

/** Signs in through the sign-in screen shown on the page and waits for the main layout. */
export async function signInThroughUi(page: Page, account: Account): Promise<void> {
  const form = signInForm(page);
  await form.email.fill(account.email);
  await form.password.fill(account.password);
  await form.submit.click();
  await expect(mainLayout(page)).toBeVisible();
}

/** A page in a browser context of its own (its own storage), signed in as the account. */
export async function openSignedInPage(
  browser: Browser,
  appUrl: string,
  account: Account,
): Promise<Page> {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(appUrl);
  await signInThroughUi(page, account);
  return page;
}
