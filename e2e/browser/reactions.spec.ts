import { expect, test, type Page } from '@playwright/test';
import { openSignedInPage } from '../support/accounts';
import { openChannel, serverWithMember } from '../support/chatRoom';
import { useEnvironment } from '../support/environment';
import { sendChatThroughRoom } from '../support/roomSocket';
import { callApi } from '../support/serviceApi';

const env = useEnvironment();

const chat = (page: Page) => page.getByRole('region', { name: 'Чат' });
const messageRow = (page: Page, text: string) =>
  chat(page).locator('.chat-panel__messages > li').filter({ hasText: text });
const pinnedPanel = (page: Page) => chat(page).getByRole('region', { name: 'Закреплённые' });

test('B reacts, A sees the count, B takes it back', async ({ browser }) => {
  const { ownerAccount, memberAccount, owner, channel } = await serverWithMember(env.service.url);
  await sendChatThroughRoom(env.service.url, owner.token, channel.id, 'Кто идёт в кино?');
  const anna = await openSignedInPage(browser, env.appUrl, ownerAccount);
  const boris = await openSignedInPage(browser, env.appUrl, memberAccount);
  await openChannel(anna, channel.name);
  await openChannel(boris, channel.name);

  const asBoris = messageRow(boris, 'Кто идёт в кино?');
  await asBoris.hover();
  await asBoris.getByRole('button', { name: 'Добавить реакцию' }).click();
  const picker = boris.getByRole('dialog', { name: 'Реакция' });
  await picker.getByPlaceholder('Найти эмодзи...').fill('лайк');
  await picker.getByRole('button', { name: '👍' }).click();
  await expect(picker).toHaveCount(0);

  const borisChip = asBoris.getByRole('button', { name: /^👍/ });
  await expect(borisChip).toHaveText('👍1');
  await expect(borisChip).toHaveAttribute('aria-pressed', 'true');

  const annaChip = messageRow(anna, 'Кто идёт в кино?').getByRole('button', { name: /^👍/ });
  await expect(annaChip).toHaveText('👍1');
  await expect(annaChip).toHaveAttribute('aria-pressed', 'false');
  await expect(annaChip).toHaveAttribute('title', memberAccount.nickname);

  await borisChip.click();
  await expect(borisChip).toHaveCount(0);
  await expect(annaChip).toHaveCount(0);
});

test('the owner’s pin shows both users the pinned panel; only the owner unpins', async ({
  browser,
}) => {
  const { ownerAccount, memberAccount, owner, member, channel } = await serverWithMember(
    env.service.url,
  );
  await sendChatThroughRoom(env.service.url, member.token, channel.id, 'Сбор в 19:00 у входа');
  const boris = await openSignedInPage(browser, env.appUrl, memberAccount);
  await openChannel(boris, channel.name);
  await expect(messageRow(boris, 'Сбор в 19:00')).toBeVisible();
  await expect(pinnedPanel(boris)).toHaveCount(0);

  // Pinned from another of the owner's devices: Boris sees it arrive.
  const { messages } = (await callApi(env.service.url, `/api/messages?room_id=${channel.id}`, {
    token: owner.token,
  })) as { messages: { id: string }[] };
  const messageId = messages[0]?.id ?? '';
  await callApi(env.service.url, `/api/channels/${channel.id}/messages/${messageId}/pin`, {
    method: 'POST',
    token: owner.token,
  });
  await expect(pinnedPanel(boris)).toContainText('Сбор в 19:00 у входа');
  await expect(pinnedPanel(boris)).toContainText(memberAccount.nickname);
  await expect(pinnedPanel(boris).getByRole('button', { name: /Открепить/ })).toHaveCount(0);

  // The owner finds it pinned on opening the channel, and unpins it from the panel.
  const anna = await openSignedInPage(browser, env.appUrl, ownerAccount);
  await openChannel(anna, channel.name);
  await expect(pinnedPanel(anna)).toContainText('Сбор в 19:00 у входа');
  await expect(messageRow(anna, 'Сбор в 19:00').getByLabel('Закреплено')).toBeVisible();
  await expect(pinnedPanel(anna).getByRole('button', { name: 'Открепить все' })).toBeVisible();
  await pinnedPanel(anna).getByRole('button', { name: 'Открепить', exact: true }).click();

  await expect(pinnedPanel(anna)).toHaveCount(0);
  await expect(pinnedPanel(boris)).toHaveCount(0);
});
