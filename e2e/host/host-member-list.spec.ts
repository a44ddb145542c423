import { expect, test } from '@playwright/test';
import { serverWithMember } from '../support/community';
import { launchHost, signedInHome, stopHost } from './host-process';
import { useHostDesk } from './hostDesk';

const desk = useHostDesk('host-member-list');

test('inside the host the member list reads its replies in a worker of the embedded origin', async () => {
  test.setTimeout(120_000);
  const { owner, memberAccount } = await serverWithMember(desk.service.url);
  const { host, page } = await launchHost(desk.display, signedInHome(desk.scratch, owner.token));
  try {
    // Console messages logged so far are reported on enabling too.
    await page.send('Runtime.enable');
    const tile = `document.querySelector('nav[aria-label="Серверы"] button[aria-label^="Клуб"]')`;
    await page.waitFor(tile, 30_000);
    await page.evaluate(`${tile}.click()`);
    await page.waitFor(
      `[...document.querySelectorAll('.member-row')].some((row) => row.textContent.includes(${JSON.stringify(memberAccount.nickname)}))`,
      20_000,
    );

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
    const errors = page.events
      .filter(
        ({ method, params }) => method === 'Runtime.consoleAPICalled' && params.type === 'error',
      )
      .map(({ params }) => JSON.stringify(params.args));
    expect(errors.filter((text) => text.includes('member list'))).toEqual([]);
  } finally {
    await stopHost(host, page);
  }
});
