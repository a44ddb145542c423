import { expect, test, type Page, type Request } from '@playwright/test';
import { newAccount, registerThroughApi, signInThroughUi } from '../support/accounts';
import { useEnvironment } from '../support/environment';
import { GatewayTraffic } from '../support/gatewayTraffic';
import { savedMessageTexts } from '../support/savedState';
import type { RunningService } from '../support/service';
import { sendDirectMessage } from '../support/serviceApi';

const env = useEnvironment();

/** The health check runs every 20 s; the switch shows within one period and a few probes. */
const SWITCH_NOTICE_TIMEOUT_MS = 25_000;

test('when the primary node dies the client switches to a backup node and keeps working', async ({
  page,
}) => {
  const [primary, backup, otherBackup] = await startThreeNodes();
  const alice = newAccount('Алиса');
  const [a, b] = await Promise.all([
    registerThroughApi(primary.url, alice),
    registerThroughApi(primary.url, newAccount('Боб')),
  ]);

  const traffic = new GatewayTraffic(page);
  const requestsInFlight = trackRequestsInFlight(page);
  await openAndLearnNodes(page, primary);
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

test('signing in while the primary node is down goes through a backup node', async ({ page }) => {
  const [primary, backup] = await startThreeNodes();
  const alice = newAccount('Алиса');
  await registerThroughApi(primary.url, alice);
  const traffic = new GatewayTraffic(page);
  await openAndLearnNodes(page, primary);

  // The reloads set off by the node list may still be on their way to the primary.
  await primary.kill();
  const serverList = page.waitForResponse(
    (reply) => reply.url() === `${backup.url}/api/servers` && reply.ok(),
  );
  await signInThroughUi(page, alice);
  await serverList;
  await expect.poll(() => traffic.latest()?.received('Identified').length).toBe(1);
  // Requests cut off by the failure found the backup too, and nothing moved the client again.
  expect(traffic.sockets.map((socket) => socket.url)).toEqual([gatewayUrl(backup.url)]);
});

/** The environment's service as the primary node, announcing two backups on the same data. */
async function startThreeNodes(): Promise<RunningService[]> {
  const backups = [await env.startNode(), await env.startNode()];
  await env.restartService({ peers: backups.map((node) => node.url) });
  return [env.service, ...backups];
}

/** Opens the interface and waits until it has fetched the node list from the primary node. */
async function openAndLearnNodes(page: Page, primary: RunningService): Promise<void> {
  const nodeList = page.waitForResponse(`${primary.url}/api/nodes`);
  await page.goto(env.appUrl);
  await nodeList;
}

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
