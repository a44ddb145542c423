import { expect, test } from '@playwright/test';
import { newAccount, registerThroughApi, registerThroughUi } from '../support/accounts';
import { useEnvironment } from '../support/environment';
import { mainLayout, signInForm, signInScreen } from '../support/screens';

const env = useEnvironment();

test('a new user registers, reloads and stays signed in', async ({ page }) => {
  await page.goto(env.appUrl);
  await registerThroughUi(page, newAccount());
  await expect(page.getByRole('heading', { name: 'Выбери канал' })).toBeVisible();

  await page.reload();
  await expect(mainLayout(page)).toBeVisible();
  await expect(signInScreen(page)).toBeHidden();
});

test('a token the service no longer accepts leads back to the sign-in screen', async ({ page }) => {
  await page.goto(env.appUrl);
  await registerThroughUi(page, newAccount());

  await env.restartService({ freshData: true });
  await page.reload();
  await expect(signInScreen(page)).toBeVisible();

  // The refused token is gone: the next start asks nothing and shows the sign-in screen again.
  await page.reload();
  await expect(signInScreen(page)).toBeVisible();
});

test("a wrong password shows the service's own error text", async ({ page }) => {
  const account = newAccount();
  await registerThroughApi(env.service.url, account);
  const refusal = await fetch(`${env.service.url}/api/login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ email: account.email, password: 'wrong' }),
  });
  const { error } = (await refusal.json()) as { error: string };

  await page.goto(env.appUrl);
  const form = signInForm(page);
  await form.email.fill(account.email);
  await form.password.fill('wrong');
  await form.password.press('Enter');

  await expect(form.error).toHaveText(error);
  await expect(form.email).toHaveValue(account.email);
  await expect(signInScreen(page)).toBeVisible();
});

test('the chosen language and theme survive a reload', async ({ page }) => {
  await page.goto(env.appUrl);
  await page.getByRole('button', { name: 'EN', exact: true }).click();
  await page.getByRole('button', { name: 'Theme' }).click();
  await expect(page.getByRole('tab', { name: 'Log in' })).toBeVisible();
  await expect(page.locator('html')).toHaveAttribute('data-theme', 'light');

  await page.reload();
  await expect(page.getByRole('tab', { name: 'Log in' })).toBeVisible();
  await expect(page.getByRole('button', { name: 'Sign In' })).toBeVisible();
  await expect(page.locator('html')).toHaveAttribute('data-theme', 'light');
  await expect(page.getByRole('button', { name: 'EN', exact: true })).toHaveAttribute(
    'aria-pressed',
    'true',
  );
});
