import { brotliCompressSync } from "node:zlib";
import { readFileSync, readdirSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { cpus, loadavg } from "node:os";
// Playwright and the service helpers live in the end-to-end folder and come through it.
import {
  newAccount,
  registerThroughApi,
  type Account,
} from "../../e2e/support/accounts";
import {
  joinServerThroughApi,
  serverWithMember,
} from "../../e2e/support/community";
import { test, useEnvironment, type Page } from "../../e2e/support/environment";
import {
  callTiles,
  joinVoiceChannel,
  openCallPage,
} from "../../e2e/support/voice";

const RUNS = Number(process.env.BENCH_RUNS ?? 5);
const CPU_WINDOW_MS = 10_000;
const TARGET_JOIN_MS = 1500;
const TARGET_CALL_CPU = 0.03;
const DIST = fileURLToPath(new URL("../../ui/dist", import.meta.url));

const env = useEnvironment();

const median = (values: number[]) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2
    ? sorted[middle]!
    : (sorted[middle - 1]! + sorted[middle]!) / 2;
};

/** Resolves once the page shows every named participant "В канале". */
async function allConnected(page: Page, names: string[]) {
  for (const name of names) {
    await callTiles(page)
      .getByRole("listitem", { name })
      .getByText("В канале")
      .waitFor({ timeout: 30_000 });
  }
}

async function leave(page: Page) {
  await page.getByRole("button", { name: "Завершить звонок" }).click();
  await callTiles(page).waitFor({ state: "detached" });
}

/** Milliseconds from the last joiner's click to "В канале" on every side, per run. */
async function joinTimes(count: number): Promise<number[]> {
  const { server, owner, ownerAccount, memberAccount } = await serverWithMember(
    env.service.url,
  );
  const accounts: Account[] = [ownerAccount, memberAccount];
  while (accounts.length < count) {
    const account = newAccount("Участник");
    const user = await registerThroughApi(env.service.url, account);
    await joinServerThroughApi(
      env.service.url,
      owner.token,
      user.token,
      server.id,
    );
    accounts.push(account);
  }
  const voice = server.channels.find(({ type }) => type === "voice")!;
  const pages = await Promise.all(
    accounts.map((account) =>
      openCallPage(sharedBrowser!, env.appUrl, account),
    ),
  );
  const names = accounts.map(({ nickname }) => nickname);
  const joiner = pages.at(-1)!;
  const others = pages.slice(0, -1);
  for (const page of others) await joinVoiceChannel(page, voice.name);
  for (const [index, page] of others.entries()) {
    await allConnected(
      page,
      names.slice(0, others.length).filter((_, i) => i !== index),
    );
  }
  const times: number[] = [];
  for (let run = 0; run < RUNS; run += 1) {
    const start = performance.now();
    await joinVoiceChannel(joiner, voice.name);
    await Promise.all([
      allConnected(joiner, names.slice(0, -1)),
      ...others.map((page) => allConnected(page, [names.at(-1)!])),
    ]);
    times.push(performance.now() - start);
    await leave(joiner);
  }
  await Promise.all(pages.map((page) => page.context().close()));
  return times;
}

/** Share of one core the page's main thread was busy over the window. */
async function mainThreadLoad(page: Page): Promise<number> {
  const session = await page.context().newCDPSession(page);
  await session.send("Performance.enable");
  const taskTime = async () => {
    const { metrics } = await session.send("Performance.getMetrics");
    return metrics.find(({ name }) => name === "TaskDuration")?.value ?? 0;
  };
  const before = await taskTime();
  await page.waitForTimeout(CPU_WINDOW_MS);
  return ((await taskTime()) - before) / (CPU_WINDOW_MS / 1000);
}

async function callCpu(): Promise<{ idle: number; inCall: number }> {
  const { server, ownerAccount, memberAccount } = await serverWithMember(
    env.service.url,
  );
  const voice = server.channels.find(({ type }) => type === "voice")!;
  const [page, peer] = await Promise.all(
    [ownerAccount, memberAccount].map((account) =>
      openCallPage(sharedBrowser!, env.appUrl, account),
    ),
  );
  const idle = await mainThreadLoad(page!);
  await joinVoiceChannel(page!, voice.name);
  await joinVoiceChannel(peer!, voice.name);
  await allConnected(page!, [memberAccount.nickname]);
  const inCall = await mainThreadLoad(page!);
  return { idle, inCall };
}

/** Brotli sizes of the start-up scripts and of the media-server chunk, from the built files. */
function bundleSizes() {
  const assets = `${DIST}/assets`;
  const brotli = (file: string) =>
    brotliCompressSync(readFileSync(`${assets}/${file}`)).length;
  const html = readFileSync(`${DIST}/index.html`, "utf8");
  const startup = [...html.matchAll(/assets\/([^"]+\.js)/g)].map(
    (match) => match[1]!,
  );
  const mediaChunk = readdirSync(assets).find((file) =>
    /^livekitRoom-.*\.js$/.test(file),
  );
  const startupText = startup
    .map((file) => readFileSync(`${assets}/${file}`, "utf8"))
    .join("");
  return {
    startupFiles: startup,
    startupBrotli: startup.reduce((sum, file) => sum + brotli(file), 0),
    mediaChunk,
    mediaChunkBrotli: mediaChunk ? brotli(mediaChunk) : 0,
    startupHasLivekit:
      startupText.includes("livekit-client") ||
      startupText.includes("RoomEvent"),
  };
}

let sharedBrowser: import("@playwright/test").Browser | undefined;

test("voice calls: join time, call CPU, media-server chunk", async ({
  browser,
}) => {
  sharedBrowser = browser;
  const kb = (bytes: number) => `${(bytes / 1024).toFixed(1)} KB`;
  const pct = (share: number) => `${(share * 100).toFixed(2)} %`;
  console.log(
    `load average ${loadavg()
      .map((v) => v.toFixed(2))
      .join(" ")} on ${cpus().length} cores`,
  );

  for (const count of [2, 4]) {
    const times = await joinTimes(count);
    const figure = median(times);
    console.log(
      `join with ${count} participants: median ${figure.toFixed(0)} ms over ${times.length} joins ` +
        `(${times.map((t) => t.toFixed(0)).join(", ")}) — target ≤ ${TARGET_JOIN_MS} ms for 2: ` +
        `${count === 2 ? (figure <= TARGET_JOIN_MS ? "met" : "MISSED") : "n/a"}`,
    );
  }

  const { idle, inCall } = await callCpu();
  const added = inCall - idle;
  console.log(
    `main thread: idle ${pct(idle)}, in a two-person call ${pct(inCall)}, added ${pct(added)} ` +
      `of one core — target ≤ ${pct(TARGET_CALL_CPU)}: ${added <= TARGET_CALL_CPU ? "met" : "MISSED"}`,
  );

  const sizes = bundleSizes();
  console.log(
    `start-up scripts ${sizes.startupFiles.join(", ")}: ${kb(sizes.startupBrotli)} Brotli; ` +
      `media-server chunk ${sizes.mediaChunk ?? "missing"}: ${kb(sizes.mediaChunkBrotli)} Brotli; ` +
      `start-up scripts contain the media-server client: ${sizes.startupHasLivekit ? "YES" : "no"}`,
  );
  console.log(
    `load average ${loadavg()
      .map((v) => v.toFixed(2))
      .join(" ")}`,
  );
});
