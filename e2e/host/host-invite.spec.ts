import { expect, test } from '@playwright/test';
import { newAccount, registerThroughApi } from '../support/accounts';
import { createServerThroughApi } from '../support/community';
import { freshHome, launchHost, stopHost } from './host-process';
import { useHostDesk } from './hostDesk';

const desk = useHostDesk('host-invite');

test('started with an invite link and a stored sign-in, the host opens the filled-in dialog and joins', async () => {
  test.setTimeout(120_000);
  const ownerAccount = newAccount('Анна');
  const guestAccount = newAccount('Борис');
  const owner = await registerThroughApi(desk.service.url, ownerAccount);
  const guest = await registerThroughApi(desk.service.url, guestAccount);
  const club = await createServerThroughApi(desk.service.url, owner.token, 'Клуб');
  const created = await fetch(`${desk.service.url}/api/servers/${club.id}/invite-link`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${owner.token}` },
    body: JSON.stringify({ maxUses: 0 }),
  });
  const link = ((await created.json()) as { link: string }).link;
  const code = link.slice(link.lastIndexOf('/') + 1);

  const home = freshHome(desk.scratch);
  await test.step('a first run stores the sign-in', async () => {
    const { host, page } = await launchHost(desk.display, home);
    await page.evaluate(
      `__ZEPHRO_HOST__.invoke('set_sign_in_token', { token: ${JSON.stringify(guest.token)} })`,
    );
    await stopHost(host, page);
  });

  const { host, page } = await launchHost(desk.display, home, [`zephro://invite/${code}/`]);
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
    const servers = await fetch(`${desk.service.url}/api/servers`, {
      headers: { Authorization: `Bearer ${guest.token}` },
    });
    const { servers: list } = (await servers.json()) as { servers: { id: string }[] };
    expect(list.map(({ id }) => id)).toContain(club.id);
  } finally {
    await stopHost(host, page);
  }
});
