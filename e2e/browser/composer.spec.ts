import { expect, test, type Browser, type Page } from '@playwright/test';
import { openSignedInPage } from '../support/accounts';
import { chat, messageInput, messageRow, openChannel, sendThroughInput } from '../support/chatPage';
import { serverWithMember, setWriteRoleThroughApi } from '../support/community';
import { useEnvironment } from '../support/environment';
import { sendChatThroughRoom } from '../support/roomSocket';

const env = useEnvironment();

const typingLine = (page: Page) => chat(page).locator('.typing-indicator');

/** Chooses an entry of the member menu opened on a message. */
async function chooseOnMessage(page: Page, text: string, entry: string) {
  await messageRow(page, text).locator('.chat-message__bubble').click({ button: 'right' });
  await page.getByRole('menu').getByRole('menuitem', { name: entry }).click();
}

/** Both users signed in, each with the server's text channel open. */
async function bothInChannel(browser: Browser) {
  const setup = await serverWithMember(env.service.url);
  const anna = await openSignedInPage(browser, env.appUrl, setup.ownerAccount);
  const boris = await openSignedInPage(browser, env.appUrl, setup.memberAccount);
  await openChannel(anna, setup.channel.name);
  await openChannel(boris, setup.channel.name);
  return { ...setup, anna, boris };
}

test('A replies to B’s message and B sees the preview', async ({ browser }) => {
  const { anna, boris, member, memberAccount, channel } = await bothInChannel(browser);
  await sendChatThroughRoom(env.service.url, member.token, channel.id, 'Кто идёт в кино?');

  const question = messageRow(anna, 'Кто идёт в кино?');
  await question.hover();
  await question.getByRole('button', { name: 'Ответить' }).click();
  await expect(chat(anna).locator('.composer-banner')).toHaveText(
    `В ответ на ${memberAccount.nickname}: Кто идёт в кино?`,
  );
  await sendThroughInput(anna, 'Я иду!');
  await expect(chat(anna).locator('.composer-banner')).toHaveCount(0);

  const preview = messageRow(boris, 'Я иду!').locator('.chat-message__reply');
  await expect(preview).toHaveText(`${memberAccount.nickname}Кто идёт в кино?`);
  await expect(preview).toHaveAttribute('title', `В ответ на ${memberAccount.nickname}`);
});

test('A edits and deletes her message, B sees both', async ({ browser }) => {
  const { anna, boris } = await bothInChannel(browser);
  await sendThroughInput(anna, 'Встречаемся в пять');
  await expect(messageRow(boris, 'Встречаемся в пять')).toBeVisible();

  await chooseOnMessage(anna, 'Встречаемся в пять', 'Редактировать сообщение');
  await expect(messageInput(anna)).toHaveValue('Встречаемся в пять');
  await expect(messageRow(anna, 'Встречаемся в пять')).toHaveCSS('opacity', '0.5');
  await sendThroughInput(anna, 'Встречаемся в шесть');

  await expect(messageRow(boris, 'Встречаемся в шесть')).toBeVisible();
  await expect(messageRow(boris, 'Встречаемся в пять')).toHaveCount(0);
  await expect(messageRow(anna, 'Встречаемся в шесть')).toHaveCSS('opacity', '1');

  await chooseOnMessage(anna, 'Встречаемся в шесть', 'Удалить сообщение');
  await expect(messageRow(boris, 'Встречаемся в шесть')).toHaveCount(0);
  await expect(messageRow(anna, 'Встречаемся в шесть')).toHaveCount(0);
});

test('a member of a moderators-only channel sees the notice and cannot send', async ({
  browser,
}) => {
  const { anna, boris, owner, channel } = await bothInChannel(browser);
  await setWriteRoleThroughApi(env.service.url, owner.token, channel.id, 'moderator');

  await expect(chat(boris).getByText('У вас нет права писать в этом канале')).toBeVisible();
  await expect(messageInput(boris)).toBeDisabled();
  await expect(messageInput(boris)).toHaveAttribute('placeholder', 'Чтение...');
  await expect(chat(boris).getByRole('button', { name: 'Эмодзи' })).toBeDisabled();
  await expect(chat(boris).getByRole('button', { name: 'Отправить' })).toHaveCount(0);

  // The owner still writes there.
  await expect(chat(anna).getByText('У вас нет права писать в этом канале')).toHaveCount(0);
  await sendThroughInput(anna, 'Только для модераторов');
  await expect(messageRow(boris, 'Только для модераторов')).toBeVisible();
});

test('typing shows on the other side and clears when the message arrives', async ({ browser }) => {
  const { anna, boris, ownerAccount } = await bothInChannel(browser);

  // A keystroke made before the realtime connection was up told nobody: type on until one does.
  await expect(async () => {
    await messageInput(anna).pressSequentially('а');
    await expect(typingLine(boris)).toHaveText(`${ownerAccount.nickname} печатает...`, {
      timeout: 1_000,
    });
  }).toPass();
  await expect(typingLine(anna)).toHaveText('');

  await sendThroughInput(anna, 'Готово, отправляю');
  await expect(messageRow(boris, 'Готово, отправляю')).toBeVisible();
  // Cleared by the message itself, well before the mark would have run out.
  await expect(typingLine(boris)).toHaveText('', { timeout: 1_000 });
});
