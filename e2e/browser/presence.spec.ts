import { expect, test, type Page } from '@playwright/test';
import { openSignedInPage, signInThroughUi } from '../support/accounts';
import { chat, messageRow, openChannel, sendThroughInput } from '../support/chatPage';
import { serverWithMember } from '../support/community';
import { useEnvironment } from '../support/environment';
import { GatewayTraffic } from '../support/gatewayTraffic';
import { memberList } from '../support/serverPages';

const env = useEnvironment();

/** The line under the own name in the user panel; it opens the status menu. */
const statusLine = (page: Page) => page.getByTitle('Сменить статус');

/** The author's name over a message; the avatar beside it bears the same name. */
const authorName = (page: Page, text: string, author: string) =>
  messageRow(page, text).getByRole('button', { name: author, exact: true }).last();

/** Rests the pointer on the author's name of a message until the hover card shows. */
async function hoverAuthor(page: Page, text: string, author: string) {
  await authorName(page, text, author).hover();
  const card = page.getByRole('dialog', { name: author });
  await expect(card).toBeVisible();
  return card;
}

test('a status set by one user shows on the other’s card and profile page', async ({ browser }) => {
  const { ownerAccount, memberAccount, channel } = await serverWithMember(env.service.url);
  const anna = await openSignedInPage(browser, env.appUrl, ownerAccount);
  const borisContext = await browser.newContext();
  const boris = await borisContext.newPage();
  const borisTraffic = new GatewayTraffic(boris);
  await boris.goto(env.appUrl);
  await signInThroughUi(boris, memberAccount);

  await openChannel(boris, channel.name);
  await sendThroughInput(boris, 'привет от Бориса');

  // Борис sets "do not disturb" and types a custom status: every keystroke goes out.
  await statusLine(boris).click();
  await boris.getByRole('textbox', { name: 'Кастомный статус' }).pressSequentially('обед!');
  await expect
    .poll(() =>
      borisTraffic.sockets.flatMap((s) => s.sent('SetCustomStatus')).map((f) => f.custom_status),
    )
    .toEqual(['', 'о', 'об', 'обе', 'обед', 'обед!']);
  await boris.getByRole('radio', { name: 'не беспокоить' }).click();
  await expect(statusLine(boris)).toHaveText('«обед!»');
  // His own row of the member list shows it at once: the gateway never sends a user their own.
  const ownRow = memberList(boris).getByRole('button', { name: memberAccount.nickname });
  await expect(ownRow.locator('.member-row__dot--dnd')).toBeVisible();

  await openChannel(anna, channel.name);
  await expect(messageRow(anna, 'привет от Бориса')).toBeVisible();
  const borisName = memberAccount.nickname;
  const card = await hoverAuthor(anna, 'привет от Бориса', borisName);
  await expect(card).toContainText('Не беспокоить');
  await expect(card).toContainText('«обед!»');

  // The profile page: the status, and a friend request sent from it.
  await anna.mouse.move(0, 0);
  await authorName(anna, 'привет от Бориса', borisName).click();
  const profile = anna.getByRole('region', { name: 'Профиль', exact: true });
  await expect(profile.getByRole('heading', { name: borisName })).toBeVisible();
  await expect(profile).toContainText('не беспокоить');
  await profile.getByRole('button', { name: 'Добавить в друзья' }).click();
  await expect(profile.getByRole('button', { name: 'Запрос отправлен' })).toBeDisabled();
  await profile.getByRole('button', { name: 'Закрыть профиль' }).click();
  await expect(profile).toBeHidden();
  await expect(chat(anna)).toBeVisible();

  // "Написать" on the card opens the direct-message room with him.
  const again = await hoverAuthor(anna, 'привет от Бориса', borisName);
  await again.getByRole('button', { name: /^Написать/ }).click();
  await expect(anna.locator('[data-view="directMessages"]')).toBeVisible();
  await borisContext.close();
});
