import { expect, test, type Locator, type Page } from '@playwright/test';
import { openSignedInPage } from '../support/accounts';
import { openChannel, serverWithMember as serverWithMemberAt } from '../support/chatRoom';
import { useEnvironment } from '../support/environment';
import { sendChatThroughRoom } from '../support/roomSocket';

const env = useEnvironment();

const chat = (page: Page) => page.getByRole('region', { name: 'Чат' });
const scroller = (page: Page) => chat(page).locator('.chat-panel__scroller');
const messageRow = (page: Page, text: string) =>
  chat(page).getByRole('listitem').filter({ hasText: text });
const messageInput = (page: Page) => page.getByRole('textbox', { name: 'Сообщение' });

const serverWithMember = () => serverWithMemberAt(env.service.url);

/** Stores messages "<prefix> 001" and on, one after another, as the given user. */
async function storeMessages(token: string, roomId: string, prefix: string, count: number) {
  for (let i = 1; i <= count; i += 1) {
    await sendChatThroughRoom(
      env.service.url,
      token,
      roomId,
      `${prefix} ${String(i).padStart(3, '0')}`,
    );
  }
}

/** Sends what is typed, pressing Enter again until the room connection has taken it. */
async function sendThroughInput(page: Page, text: string) {
  await messageInput(page).fill(text);
  await expect(async () => {
    await messageInput(page).press('Enter');
    await expect(messageInput(page)).toHaveValue('', { timeout: 500 });
  }).toPass();
}

async function topOf(locator: Locator): Promise<number> {
  const box = await locator.boundingBox();
  if (!box) throw new Error('the element is not drawn');
  return box.y;
}

/** Where the element shows once its scroll area is scrolled to the very top, before any change. */
function topAfterScrollingUp(locator: Locator): Promise<number> {
  return locator.evaluate((element) => {
    const area = element.closest('.chat-panel__scroller') as HTMLElement;
    return element.getBoundingClientRect().top + area.scrollTop;
  });
}

/** Scrolls the message area so that its bottom edge is `distance` px above the content's end. */
async function scrollAboveBottom(page: Page, distance: number) {
  await scroller(page).evaluate((element, px) => {
    element.scrollTop = element.scrollHeight - element.clientHeight - px;
    element.dispatchEvent(new Event('scroll'));
  }, distance);
}

const distanceFromBottom = (page: Page) =>
  scroller(page).evaluate((element) =>
    Math.round(element.scrollHeight - element.scrollTop - element.clientHeight),
  );

test('A sends, B sees it live', async ({ browser }) => {
  const { ownerAccount, memberAccount, channel } = await serverWithMember();
  const anna = await openSignedInPage(browser, env.appUrl, ownerAccount);
  const boris = await openSignedInPage(browser, env.appUrl, memberAccount);
  await openChannel(anna, channel.name);
  await openChannel(boris, channel.name);
  await expect(chat(boris)).toContainText('Пока нет сообщений в этом канале');

  await sendThroughInput(anna, 'Привет, Борис! Загляни на https://example.com');

  const received = messageRow(boris, 'Привет, Борис!');
  await expect(received).toBeVisible();
  await expect(received).toHaveClass(/chat-message--other/);
  await expect(received.getByText(ownerAccount.nickname, { exact: true })).toBeVisible();
  await expect(received.getByRole('link', { name: 'https://example.com' })).toBeVisible();
  await expect(messageRow(anna, 'Привет, Борис!')).toHaveClass(/chat-message--own/);
  await expect(chat(boris)).toContainText('1 сообщений');
});

test('120 stored messages load page by page when scrolling up with the view kept in place', async ({
  browser,
}) => {
  const { ownerAccount, owner, channel } = await serverWithMember();
  await storeMessages(owner.token, channel.id, 'Сообщение', 120);
  const signedIn = await openSignedInPage(browser, env.appUrl, ownerAccount);
  const olderPages: URL[] = [];
  signedIn.on('request', (request) => {
    const url = new URL(request.url());
    if (url.pathname === '/api/messages' && url.searchParams.has('before')) olderPages.push(url);
  });
  await openChannel(signedIn, channel.name);

  // The newest page, with the newest message in view at the bottom.
  await expect(chat(signedIn)).toContainText('50 сообщений');
  await expect(messageRow(signedIn, 'Сообщение 120')).toBeInViewport();
  expect(await distanceFromBottom(signedIn)).toBeLessThan(2);

  for (const [oldestShown, expectedCount] of [
    ['Сообщение 071', '100 сообщений'],
    ['Сообщение 021', '120 сообщений'],
  ] as const) {
    const anchor = messageRow(signedIn, oldestShown);
    const seenAt = await topAfterScrollingUp(anchor);
    await scroller(signedIn).evaluate((element) => element.scrollTo({ top: 0 }));
    await expect(chat(signedIn)).toContainText(expectedCount);
    // The message the reader saw at the top stays where it was seen.
    expect(Math.abs((await topOf(anchor)) - seenAt)).toBeLessThanOrEqual(1);
  }

  expect(olderPages.map((url) => url.searchParams.get('limit'))).toEqual(['50', '50']);
  await expect(messageRow(signedIn, 'Сообщение 001')).toHaveCount(1);
  await expect(chat(signedIn).getByRole('button', { name: 'Загрузить раньше' })).toHaveCount(0);
});

test('a user reading 200 px above the bottom is not pulled down by a new message', async ({
  browser,
}) => {
  const { ownerAccount, owner, member, channel } = await serverWithMember();
  await storeMessages(owner.token, channel.id, 'Старое', 40);
  const anna = await openSignedInPage(browser, env.appUrl, ownerAccount);
  await openChannel(anna, channel.name);
  await expect(chat(anna)).toContainText('40 сообщений');

  await scrollAboveBottom(anna, 200);
  const readingAt = await scroller(anna).evaluate((element) => element.scrollTop);
  await sendChatThroughRoom(env.service.url, member.token, channel.id, 'Новое, пока читают');
  await expect(messageRow(anna, 'Новое, пока читают')).toHaveCount(1);
  expect(await scroller(anna).evaluate((element) => element.scrollTop)).toBe(readingAt);
  expect(await distanceFromBottom(anna)).toBeGreaterThan(200);

  // A reader 100 px above the bottom follows the conversation.
  await scrollAboveBottom(anna, 100);
  await sendChatThroughRoom(env.service.url, member.token, channel.id, 'Новое, у самого низа');
  await expect(messageRow(anna, 'Новое, у самого низа')).toBeInViewport();
  await expect.poll(() => distanceFromBottom(anna)).toBeLessThan(2);
});
