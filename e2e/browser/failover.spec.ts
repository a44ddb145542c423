import { expect, test, type Page, type Request } from '@playwright/test';
import { newAccount, registerThroughApi, signInThroughUi } from '../support/accounts';
import { useEnvironment } from '../support/environment';
import { GatewayTraffic } from '../support/gatewayTraffic';
import { savedMessageTexts } from '../support/savedState';
import { sendDirectMessage } from '../support/serviceApi';

const env = useEnvironment();

/** The health check runs every 20 s; the switch shows within one period and a few probes. */
const SWITCH_NOTICE_TIMEOUT_MS = 25_000;

test('when the primary node dies the client switches to a backup node and keeps working', async ({
  page,
}) => {
  const backups = [await env.startNode(), await env.startNode()];
  await env.restartService({ peers: backups.map((node) => node.url) });
  const primary = env.service;
  const [backup, otherBackup] = backups;
  const alice = newAccount('Алиса');
  const [a, b] = await Promise.all([
    registerThroughApi(primary.url, alice),
    registerThroughApi(primary.url, newAccount('Боб')),
  ]);

  const traffic = new GatewayTraffic(page);
  const requestsInFlight = trackRequestsInFlight(page);
  const nodeList = page.waitForResponse(`${primary.url}/api/nodes`);
  await page.goto(env.appUrl);
  await nodeList;
  await signInThroughUi(page, alice);
  await expect.poll(() => traffic.latest()?.received('Identified').length).toBe(1);
  expect(traffic.latest()?.url).toBe(gatewayUrl(primary.url));
  await sendDirectMessage(primary.url, b, a.userId, 'до сбоя');
  await expect.poll(() => traffic.received('ChatMessage').length).toBe(1);
  const seenBeforeFailure = traffic.largestEventId();
  // A request failing over on its own would move the client before the health check does.
  await expect.poll(requestsInFlight).toBe(0);

  const refreshedOnBackup = ['/api/friends', '/api/servers'].map((path) =>
    page.waitForResponse((reply) => reply.url() === `${backup.url}${path}` && reply.ok(), {
      timeout: SWITCH_NOTICE_TIMEOUT_MS,
    }),
  );
  await primary.kill();
  // Written through another node while the client has no connection at all.
  await sendDirectMessage(otherBackup.url, b, a.userId, 'пока нода лежала');

  await expect(page.getByText('Нода недоступна — переключились на резервную')).toBeVisible({
    timeout: SWITCH_NOTICE_TIMEOUT_MS,
  });
  await Promise.all(refreshedOnBackup);
  await expect.poll(() => traffic.latest()?.received('ResyncDone').length).toBe(1);
  const resumed = traffic.latest()!;
  expect(resumed.url).toBe(gatewayUrl(backup.url));
  expect(resumed.sent('Resync')).toEqual([{ type: 'Resync', last_seq: seenBeforeFailure }]);
  expect(resumed.received('ChatMessage')).toEqual([
    expect.objectContaining({ text: 'пока нода лежала' }),
  ]);
  await expect.poll(() => savedMessageTexts(page)).toEqual(['до сбоя', 'пока нода лежала']);
});

/** Counts the page's HTTP requests that have not finished yet. */
function trackRequestsInFlight(page: Page): () => number {
  const pending = new Set<Request>();
  page.on('request', (request) => pending.add(request));
  page.on('requestfinished', (request) => pending.delete(request));
  page.on('requestfailed', (request) => pending.delete(request));
  return () => pending.size;
}

function gatewayUrl(origin: string): string {
  return `${origin.replace(/^http/, 'ws')}/ws`;
}
