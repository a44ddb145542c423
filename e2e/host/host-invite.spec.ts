import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { expect, test } from '@playwright/test';
import { newAccount, registerThroughApi } from '../support/accounts';
import { createServerThroughApi } from '../support/community';
import { startService, type RunningService } from '../support/service';
import { freshHome, hostBinary, launchHost, stopHost } from './host-process';
import { VirtualDisplay } from './virtual-display';

let display: VirtualDisplay;
let scratch: string;
let service: RunningService;

test.beforeAll(async () => {
  expect(existsSync(hostBinary), `${hostBinary} is built`).toBe(true);
  display = await VirtualDisplay.start();
  scratch = mkdtempSync(path.join(tmpdir(), 'zephro-host-invite-'));
  service = await startService();
});

test.afterAll(async () => {
  await service?.stop();
  await display?.stop();
  if (scratch) rmSync(scratch, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
});

test('started with an invite link and a stored sign-in, the host opens the filled-in dialog and joins', async () => {
  test.setTimeout(120_000);
  const ownerAccount = newAccount('Анна');
  const guestAccount = newAccount('Борис');
  const owner = await registerThroughApi(service.url, ownerAccount);
  const guest = await registerThroughApi(service.url, guestAccount);
  const club = await createServerThroughApi(service.url, owner.token, 'Клуб');
  const created = await fetch(`${service.url}/api/servers/${club.id}/invite-link`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${owner.token}` },
    body: JSON.stringify({ maxUses: 0 }),
  });
  const link = ((await created.json()) as { link: string }).link;
  const code = link.slice(link.lastIndexOf('/') + 1);

  const home = freshHome(scratch);
  await test.step('a first run stores the sign-in', async () => {
    const { host, page } = await launchHost(display.display, home);
    await page.evaluate(
      `__ZEPHRO_HOST__.invoke('set_sign_in_token', { token: ${JSON.stringify(guest.token)} })`,
    );
    await stopHost(host, page);
  });

  const { host, page } = await launchHost(display.display, home, [`zephro://invite/${code}/`]);
  try {
    const dialog = `document.querySelector('[role="dialog"]')`;
    await page
      .waitFor(`${dialog}?.textContent.includes('Вступить по ссылке')`, 30_000)
      .catch(async (error: Error) => {
        throw new Error(
          `${error.message}; the page shows: ${await page.evaluate('document.body.innerText')}`,
        );
      });
    expect(await page.evaluate(`${dialog}.querySelector('input').value`)).toBe(code);

    await page.evaluate(
      `[...${dialog}.querySelectorAll('button')].find((b) => b.textContent.includes('Вступить на сервер')).click()`,
    );
    await page.waitFor(`!${dialog}`, 20_000);
    await page.waitFor(`document.body.innerText.includes('Вы вступили на сервер «Клуб»')`);
    const servers = await fetch(`${service.url}/api/servers`, {
      headers: { Authorization: `Bearer ${guest.token}` },
    });
    const { servers: list } = (await servers.json()) as { servers: { id: string }[] };
    expect(list.map(({ id }) => id)).toContain(club.id);
  } finally {
    await stopHost(host, page);
  }
});
