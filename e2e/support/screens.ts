import type { Page } from '@playwright/test';

/** The sign-in screen's heading. */
export const signInScreen = (page: Page) => page.getByRole('heading', { name: 'Zephro' });

/** The server rail, present exactly while the main layout is shown. */
export const mainLayout = (page: Page) => page.getByRole('navigation', { name: 'Серверы' });

/** The sign-in or registration form and its fields, in Russian (the default language). */
export function signInForm(page: Page) {
  const form = page.getByRole('form');
  return {
    form,
    nickname: form.getByRole('textbox', { name: 'Ник' }),
    email: form.getByRole('textbox', { name: 'Email' }),
    password: form.getByLabel('Пароль'),
    submit: form.getByRole('button'),
    error: form.getByRole('alert'),
    registerTab: page.getByRole('tab', { name: 'Регистрация' }),
  };
}

/**
 * Answers the blocking question the page shows in its own dialog ("Да" or "Отмена", or the
 * single button of a notice) and gives the question's text.
 */
export async function answerDialog(page: Page, title: string, button: string): Promise<string> {
  const dialog = page.getByRole('dialog', { name: title });
  const text = await dialog.locator('.dialog__text').innerText();
  await dialog.getByRole('button', { name: button, exact: true }).click();
  await dialog.waitFor({ state: 'detached' });
  return text;
}
