import { expect, test } from '@playwright/test';
import { newAccount, registerThroughApi } from '../support/accounts';
import { deployment } from '../support/deployment';
import type { DevToolsPage } from './devtools-page';
import { exitOf, HostWindow, launchHost, signedInHome, stopHost } from './host-process';
import { useHostDesk } from './hostDesk';

const desk = useHostDesk('host-settings');

/** Clicks the first element matching `selector` whose text contains `text`. */
const clickByText = (page: DevToolsPage, selector: string, text: string) =>
  page.evaluate(`[...document.querySelectorAll(${JSON.stringify(selector)})]
    .find((element) => element.textContent.includes(${JSON.stringify(text)})).click()`);

test('"Выходить из приложения" chosen in the settings makes a window close end the process', async () => {
  test.setTimeout(120_000);
  const account = newAccount('Анна');
  const { token } = await registerThroughApi(desk.service.url, account);
  const { host, page } = await launchHost(desk.display, signedInHome(desk.scratch, token));
  try {
    const hostWindow = new HostWindow(desk.display);
    await hostWindow.waitForState('viewable');
    await page.waitFor(`document.querySelector('button[aria-label="Настройки"]')`, 30_000);

    await page.evaluate(`document.querySelector('button[aria-label="Настройки"]').click()`);
    await page.waitFor(`document.querySelector('[role="dialog"]')`);
    // The version line comes from the host.
    await clickByText(page, '[role="tab"]', 'Аккаунт');
    await page.waitFor(
      `document.body.innerText.includes(${JSON.stringify(`v${deployment.version} · автоматически обновляется`)})`,
    );
    await clickByText(page, '[role="tab"]', 'Интерфейс');
    await clickByText(page, '[role="radio"]', 'Выходить из приложения');
    await page.waitFor(
      `[...document.querySelectorAll('[role="radio"]')].find((card) => card.textContent.includes('Выходить из приложения')).textContent.includes('✓ Сейчас так')`,
    );

    hostWindow.close();
    expect(await exitOf(host)).toBe(0);
  } finally {
    await stopHost(host, page);
  }
});
