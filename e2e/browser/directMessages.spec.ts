import { expect, test, type Page, type Request } from '@playwright/test';
import { chat, messageInput, messageRow, sendThroughInput } from '../support/chatPage';
import { newAccount, openSignedInPage, registerThroughApi } from '../support/accounts';
import { useEnvironment } from '../support/environment';
import { directMessageEntry, friendsView, goHome, twoFriends } from '../support/friends';
import { answerDialog } from '../support/screens';

const env = useEnvironment();

/** Records the bodies of the direct-message sends the page makes. */
function recordSends(page: Page): unknown[] {
  const bodies: unknown[] = [];
  page.on('request', (request: Request) => {
    if (request.method() === 'POST' && /\/api\/dms\/[^/]+\/messages$/.test(request.url())) {
      bodies.push(request.postDataJSON());
    }
  });
  return bodies;
}

/** Chooses a menu entry on the first row holding the text (a later reply quotes it too). */
async function chooseOnMessage(page: Page, text: string, entry: string) {
  await messageRow(page, text).first().locator('.chat-message__bubble').click({ button: 'right' });
  await page.getByRole('menu').getByRole('menuitem', { name: entry }).click();
}

test('a friend request by nickname, accepted in "Запросы", lists each user for the other', async ({
  browser,
}) => {
  const annaAccount = newAccount('Анна');
  const borisAccount = newAccount('Борис');
  await registerThroughApi(env.service.url, annaAccount);
  await registerThroughApi(env.service.url, borisAccount);
  const anna = await openSignedInPage(browser, env.appUrl, annaAccount);
  const boris = await openSignedInPage(browser, env.appUrl, borisAccount);
  await goHome(anna);

  await anna.getByRole('tab', { name: 'Добавить друга' }).click();
  await anna.getByRole('textbox', { name: 'Ник пользователя' }).fill(borisAccount.nickname);
  await anna.getByRole('button', { name: 'Добавить', exact: true }).click();
  await expect(friendsView(anna)).toContainText(
    `Запрос отправлен пользователю ${borisAccount.nickname}!`,
  );

  await goHome(boris);
  await expect(boris.getByRole('tab', { name: /^Запросы\s*1$/ })).toBeVisible();
  await boris.getByRole('tab', { name: /Запросы/ }).click();
  await friendsView(boris).getByRole('button', { name: 'Принять' }).click();

  await expect(friendsView(boris)).toContainText('Запросов пока нет');
  await expect(directMessageEntry(boris, annaAccount.nickname)).toBeVisible();
  await expect(directMessageEntry(anna, borisAccount.nickname)).toBeVisible();
});

test('a private exchange with a reply, edits, deletion and the unread badge', async ({
  browser,
}) => {
  const { annaAccount, borisAccount } = await twoFriends(env.service.url);
  const anna = await openSignedInPage(browser, env.appUrl, annaAccount);
  const boris = await openSignedInPage(browser, env.appUrl, borisAccount);
  const annaSends = recordSends(anna);
  const borisSends = recordSends(boris);
  await goHome(anna);
  await goHome(boris);

  await directMessageEntry(anna, borisAccount.nickname).getByRole('button').click();
  await expect(anna.getByRole('heading', { name: borisAccount.nickname })).toBeVisible();
  await sendThroughInput(anna, 'Привет, Борис!');
  await expect(messageRow(anna, 'Привет, Борис!')).toHaveCount(1);

  // Boris has the room closed: the entry counts the message, opening the room clears it.
  const annaEntry = directMessageEntry(boris, annaAccount.nickname);
  await expect(annaEntry.getByLabel('1 непрочитанных')).toBeVisible();
  await annaEntry.getByRole('button').click();
  await expect(annaEntry.getByLabel(/непрочитанных/)).toHaveCount(0);
  await expect(messageRow(boris, 'Привет, Борис!')).toBeVisible();

  const question = messageRow(boris, 'Привет, Борис!');
  await question.hover();
  await question.getByRole('button', { name: 'Ответить' }).click();
  await sendThroughInput(boris, 'Привет, Анна!');
  // Shown once each, although the sender's copy arrives both in the reply and on the gateway.
  await expect(messageRow(anna, 'Привет, Анна!')).toHaveCount(1);
  await expect(messageRow(boris, 'Привет, Анна!')).toHaveCount(1);
  await expect(messageRow(boris, 'Привет, Борис!')).toHaveCount(2);
  // Only the reply names the message it answers; a plain message has no such key at all.
  expect(annaSends).toEqual([{ text: 'Привет, Борис!' }]);
  expect(borisSends).toEqual([{ text: 'Привет, Анна!', reply_to: expect.any(String) }]);

  await chooseOnMessage(anna, 'Привет, Борис!', 'Редактировать сообщение');
  await expect(messageInput(anna)).toHaveValue('Привет, Борис!');
  await sendThroughInput(anna, 'Привет, Борис! Как дела?');
  // The edited message and the reply quoting it.
  await expect(messageRow(boris, 'Как дела?')).toHaveCount(2);

  await chooseOnMessage(anna, 'Как дела?', 'Удалить сообщение');
  await expect(messageRow(boris, 'Как дела?')).toHaveCount(0);
  await expect(messageRow(anna, 'Как дела?')).toHaveCount(0);
  // Nobody deletes another's message in a private room.
  await messageRow(anna, 'Привет, Анна!')
    .locator('.chat-message__bubble')
    .click({ button: 'right' });
  await expect(anna.getByRole('menuitem', { name: 'Удалить сообщение' })).toHaveCount(0);
  await expect(chat(anna)).toBeVisible();
});

test('cancelling the removal of a friend sends nothing', async ({ browser }) => {
  const { annaAccount, borisAccount } = await twoFriends(env.service.url);
  const anna = await openSignedInPage(browser, env.appUrl, annaAccount);
  await goHome(anna);
  const removals: string[] = [];
  anna.on('request', (request) => {
    if (request.method() === 'DELETE') removals.push(request.url());
  });
  const row = friendsView(anna).getByRole('listitem').filter({ hasText: borisAccount.nickname });
  await row.hover();
  await row.getByRole('button', { name: 'Удалить из друзей' }).click();

  expect(await answerDialog(anna, 'Подтверждение', 'Отмена')).toBe(
    `Вы уверены, что хотите удалить ${borisAccount.nickname}?`,
  );
  await expect(row).toBeVisible();
  expect(removals).toEqual([]);
});
