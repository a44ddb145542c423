import { expect, test, type Page } from '@playwright/test';
import { openSignedInPage } from '../support/accounts';
import { chat, messageRow, openChannel } from '../support/chatPage';
import { serverWithMember } from '../support/community';
import { useEnvironment } from '../support/environment';
import { sendChatThroughRoom } from '../support/roomSocket';

const env = useEnvironment();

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
  const { ownerAccount, memberAccount, member, channel } = await serverWithMember(env.service.url);
  await sendChatThroughRoom(env.service.url, member.token, channel.id, 'Сбор в 19:00 у входа');
  const anna = await openSignedInPage(browser, env.appUrl, ownerAccount);
  const boris = await openSignedInPage(browser, env.appUrl, memberAccount);
  await openChannel(anna, channel.name);
  await openChannel(boris, channel.name);
  await expect(messageRow(boris, 'Сбор в 19:00')).toBeVisible();
  await expect(pinnedPanel(boris)).toHaveCount(0);

  // The owner pins from the message's menu; Boris sees it arrive, without unpin controls.
  await messageRow(anna, 'Сбор в 19:00').click({ button: 'right' });
  await anna.getByRole('menuitem', { name: 'Закрепить сообщение' }).click();
  await expect(pinnedPanel(anna)).toContainText('Сбор в 19:00 у входа');
  await expect(messageRow(anna, 'Сбор в 19:00').getByLabel('Закреплено')).toBeVisible();
  await expect(pinnedPanel(boris)).toContainText('Сбор в 19:00 у входа');
  await expect(pinnedPanel(boris)).toContainText(memberAccount.nickname);
  await expect(pinnedPanel(boris).getByRole('button', { name: /Открепить/ })).toHaveCount(0);

  // The menu now offers to unpin; the owner does it from the panel instead.
  await messageRow(anna, 'Сбор в 19:00').click({ button: 'right' });
  await expect(anna.getByRole('menuitem', { name: 'Открепить сообщение' })).toBeVisible();
  await anna.keyboard.press('Escape');
  await expect(pinnedPanel(anna).getByRole('button', { name: 'Открепить все' })).toBeVisible();
  await pinnedPanel(anna).getByRole('button', { name: 'Открепить', exact: true }).click();

  await expect(pinnedPanel(anna)).toHaveCount(0);
  await expect(pinnedPanel(boris)).toHaveCount(0);
});
