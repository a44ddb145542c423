import { expect, test } from '@playwright/test';
import { newAccount, registerThroughApi } from '../support/accounts';
import {
  createServerThroughApi,
  joinServerThroughApi,
  serverWithMember,
  weighDownMembersThroughApi,
} from '../support/community';
import { launchHost, signedInHome, stopHost } from './host-process';
import { useHostDesk } from './hostDesk';

const desk = useHostDesk('host-member-list');

/** The members reply size from which the page reads a server's replies in its worker. */
const WORKER_REPLY_BYTES = 32 * 1024;

test("inside the host a large server's member list reads its replies in a worker of the embedded origin", async () => {
  test.setTimeout(180_000);
  const url = desk.service.url;
  const { owner, member, memberAccount, server } = await serverWithMember(url);
  // Five members with a hundred long role names each make a reply past the worker's threshold
  // (the owner's roles are not the owner's to set).
  const others = await Promise.all(
    ['Вера', 'Глеб', 'Дина', 'Егор'].map((nickname) =>
      registerThroughApi(url, newAccount(nickname)),
    ),
  );
  for (const other of others) {
    await joinServerThroughApi(url, owner.token, other.token, server.id);
  }
  await weighDownMembersThroughApi(url, owner.token, server.id, [
    member.userId,
    ...others.map(({ userId }) => userId),
  ]);
  const reply = await fetch(`${url}/api/servers/${server.id}/members`, {
    headers: { Authorization: `Bearer ${owner.token}` },
  });
  expect((await reply.arrayBuffer()).byteLength).toBeGreaterThan(WORKER_REPLY_BYTES);
  await createServerThroughApi(url, owner.token, 'Зал');

  const { host, page } = await launchHost(desk.display, signedInHome(desk.scratch, owner.token));
  try {
    // Console messages logged so far are reported on enabling too.
    await page.send('Runtime.enable');
    const tile = (name: string) =>
      `document.querySelector('nav[aria-label="Серверы"] button[aria-label^="${name}"]')`;
    const memberShown = `[...document.querySelectorAll('.member-row')].some((row) => row.textContent.includes(${JSON.stringify(memberAccount.nickname)}))`;
    await page.waitFor(tile('Клуб'), 30_000);
    // The server's first reply is read on the main thread; the one on opening it again, once
    // its size is known, in the worker.
    await page.evaluate(`${tile('Клуб')}.click()`);
    await page.waitFor(memberShown, 20_000);
    await page.evaluate(`${tile('Зал')}.click()`);
    await page.waitFor(`!(${memberShown})`, 20_000);
    await page.evaluate(`${tile('Клуб')}.click()`);
    await page.waitFor(memberShown, 20_000);

    // The page's workers are announced on attaching to them.
    await page.send('Target.setAutoAttach', {
      autoAttach: true,
      waitForDebuggerOnStart: false,
      flatten: true,
    });
    const workers = () =>
      page.events
        .filter(({ method }) => method === 'Target.attachedToTarget')
        .map(({ params }) => params.targetInfo as { type: string; url: string })
        .filter(({ type }) => type === 'worker')
        .map(({ url }) => url);
    await expect
      .poll(workers)
      .toEqual([
        expect.stringMatching(/^zephro-app:\/\/main\/assets\/memberReply\.worker-.*\.js$/),
      ]);
    // The worker's own request (under the page's content policy) has had time to be answered:
    // neither it nor the worker's start failed.
    await new Promise((settled) => setTimeout(settled, 3000));
    const errors = page.events
      .filter(
        ({ method, params }) => method === 'Runtime.consoleAPICalled' && params.type === 'error',
      )
      .map(({ params }) => JSON.stringify(params.args));
    expect(errors.filter((text) => /member list|refreshServerMembers/.test(text))).toEqual([]);
  } finally {
    await stopHost(host, page);
  }
});
