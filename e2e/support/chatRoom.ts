// Two users in one server's text channel, and the way into a channel through the interface.
import { expect, type Page } from '@playwright/test';
import { newAccount, registerThroughApi } from './accounts';
import { createServerThroughApi, joinServerThroughApi } from './community';

/** Opens a text channel from the sidebar, as a user would. */
export async function openChannel(page: Page, name: string) {
  await page
    .getByRole('complementary', { name: 'Каналы' })
    .getByRole('button', { name: new RegExp(`^${name}`) })
    .click();
  await expect(page.getByRole('heading', { name })).toBeVisible();
}

/** An owner and a member of one server; resolves to their tokens and the server's text channel. */
export async function serverWithMember(serviceUrl: string) {
  const ownerAccount = newAccount('Анна');
  const memberAccount = newAccount('Борис');
  const owner = await registerThroughApi(serviceUrl, ownerAccount);
  const member = await registerThroughApi(serviceUrl, memberAccount);
  const server = await createServerThroughApi(serviceUrl, owner.token, 'Клуб');
  await joinServerThroughApi(serviceUrl, owner.token, member.token, server.id);
  const channel = server.channels.find(({ type }) => type === 'text');
  if (!channel) throw new Error('the new server has no text channel');
  return { ownerAccount, memberAccount, owner, member, channel };
}
