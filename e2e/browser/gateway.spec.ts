import { expect, test, type Page } from '@playwright/test';
import { newAccount, registerThroughApi, signInThroughUi, type Account } from '../support/accounts';
import { useEnvironment } from '../support/environment';
import { connectGateway } from '../support/gatewayClient';
import { GatewayTraffic } from '../support/gatewayTraffic';
import { savedMessageTexts } from '../support/savedState';
import { callApi, makeFriends, sendDirectMessage } from '../support/serviceApi';

const env = useEnvironment();

/** What the client sends on a new connection before anything else. */
const IDENTIFY_AND_PRESENCE = ['Identify', 'SetStatus', 'SetActivity', 'SetCustomStatus'];

/** Signs the account in on the page and resolves once its gateway connection is identified. */
async function signInWatched(page: Page, account: Account): Promise<GatewayTraffic> {
  const traffic = new GatewayTraffic(page);
  await page.goto(env.appUrl);
  await signInThroughUi(page, account);
  await expect.poll(() => traffic.latest()?.received('Identified').length).toBe(1);
  return traffic;
}

/** Two registered users: Alice, whose account signs in on the page, and Bob. */
async function aliceAndBob() {
  const alice = newAccount('Алиса');
  const [a, b] = await Promise.all([
    registerThroughApi(env.service.url, alice),
    registerThroughApi(env.service.url, newAccount('Боб')),
  ]);
  return { alice, a, b };
}

test("friends hear each other's status, and a profile change reaches the client", async ({
  page,
}) => {
  const { alice, a, b } = await aliceAndBob();
  await makeFriends(env.service.url, b, a);
  const bobsGateway = await connectGateway(env.service.url, b.token);

  // The client's presence, sent once it is identified, is what brings Alice online for Bob.
  const traffic = await signInWatched(page, alice);
  await expect
    .poll(() => bobsGateway.received('UserStatusChanged'))
    .toEqual([expect.objectContaining({ user_id: a.userId, status: 'online' })]);

  const statusesOfBob = () =>
    traffic.received('UserStatusChanged').filter((frame) => frame.user_id === b.userId);
  bobsGateway.send({ type: 'SetStatus', status: 'dnd' });
  bobsGateway.send({ type: 'SetCustomStatus', custom_status: 'в отпуске' });
  await expect
    .poll(() => statusesOfBob().at(-1))
    .toMatchObject({ status: 'dnd', activity: '', custom_status: 'в отпуске' });

  await callApi(env.service.url, `/api/users/${b.userId}`, {
    method: 'PATCH',
    token: b.token,
    body: { nickname: 'Борис', avatar_frame: 'gold' },
  });
  await expect
    .poll(() => traffic.received('UserProfileChanged'))
    .toEqual([expect.objectContaining({ user_id: b.userId, name: 'Борис', avatar_frame: 'gold' })]);

  await bobsGateway.close();
  await expect.poll(() => statusesOfBob().at(-1)).toMatchObject({ status: 'offline' });
  // Another user's changes leave the client's own connection as it was.
  expect(traffic.sockets).toHaveLength(1);
});

test('a change of the own profile made elsewhere renews the connection, which resumes', async ({
  page,
}) => {
  const account = newAccount();
  const me = await registerThroughApi(env.service.url, account);
  const traffic = await signInWatched(page, account);

  await callApi(env.service.url, `/api/users/${me.userId}`, {
    method: 'PATCH',
    token: me.token,
    body: { nickname: 'Новое имя' },
  });

  await expect.poll(() => traffic.latest()?.received('ResyncDone').length).toBe(1);
  const [first, renewed, ...more] = traffic.sockets;
  expect(more).toEqual([]);
  const [change] = first.received('UserProfileChanged');
  expect(change).toMatchObject({ user_id: me.userId, name: 'Новое имя' });
  expect(first.closed).toBe(true);
  expect(renewed.sentTypes()).toEqual([...IDENTIFY_AND_PRESENCE, 'Resync']);
  expect(renewed.sent('Resync')).toEqual([{ type: 'Resync', last_seq: change.ev_id }]);
});

test('after a service restart the client reconnects and receives what was sent meanwhile', async ({
  page,
}) => {
  const { alice, a, b } = await aliceAndBob();
  const traffic = await signInWatched(page, alice);
  await sendDirectMessage(env.service.url, b, a.userId, 'до перезапуска');
  await expect.poll(() => traffic.received('ChatMessage').length).toBe(1);
  const seenBeforeRestart = traffic.largestEventId();

  // While the client's node is down, another node of the service takes the next message.
  const otherNode = await env.startNode();
  await env.service.stop();
  await sendDirectMessage(otherNode.url, b, a.userId, 'пока сервис лежал');
  await otherNode.stop();
  await env.restartService();

  await expect.poll(() => traffic.latest()?.received('ResyncDone').length).toBe(1);
  const resumed = traffic.latest()!;
  expect(resumed.url).toBe(traffic.sockets[0].url);
  expect(resumed.sentTypes()).toEqual([...IDENTIFY_AND_PRESENCE, 'Resync']);
  expect(resumed.sent('Resync')).toEqual([{ type: 'Resync', last_seq: seenBeforeRestart }]);
  expect(resumed.received('ChatMessage')).toEqual([
    expect.objectContaining({ user_id: b.userId, text: 'пока сервис лежал' }),
  ]);
  await expect.poll(() => savedMessageTexts(page)).toEqual(['до перезапуска', 'пока сервис лежал']);
});
