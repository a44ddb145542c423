import { writeFile } from "node:fs/promises";
import { cpus, loadavg } from "node:os";
// Playwright and the service helpers live in the end-to-end folder and come through it.
import { signInThroughUi } from "../../e2e/support/accounts";
import {
  createServerThroughApi,
  serverWithMember,
} from "../../e2e/support/community";
import {
  test,
  useEnvironment,
  type Locator,
  type Page,
  type Route,
} from "../../e2e/support/environment";

const MEMBERS = 1000;
const ROLES = 10;
const REFRESH_MS = 30_000;
const TARGET_FIRST_DRAW_MS = 60;
const TARGET_REFRESH_MS = 5;
/** The member whose status the "one change" reload flips: a moderator, in view at the top. */
const CHANGED = 5;
/**
 * Where to write a trace of one more opening and of a few one-change reloads after the
 * measured ones (Chromium's trace format, for the DevTools performance panel), and a CPU
 * profile of each sampled every 100 µs, when set.
 */
const TRACE_DIR = process.env.MEMBER_LIST_TRACE_DIR;
/** How many one-change reloads are traced, each to its own file (4 unless set). */
const TRACED_RELOADS = Number(process.env.MEMBER_LIST_TRACED_RELOADS ?? 4);
/**
 * The trace's categories, comma-separated, in place of Playwright's default set when set (for
 * instance with `disabled-by-default-devtools.timeline.invalidationTracking` added, to see
 * what a change invalidates).
 */
const TRACE_CATEGORIES = process.env.MEMBER_LIST_TRACE_CATEGORIES;

const env = useEnvironment();

const roles = Array.from({ length: ROLES }, (_, i) => ({
  id: `r${i}`,
  name: `Роль ${i}`,
  color: `#${(0x203040 + i * 0x101010).toString(16)}`,
}));

function members(changedStatus = "online") {
  return Array.from({ length: MEMBERS }, (_, i) => ({
    id: `m${i}`,
    nickname: `Участник ${String(i).padStart(4, "0")}`,
    serverNick: i % 7 === 0 ? `Ник ${i}` : "",
    nickColor: "",
    roleColor: roles[i % ROLES]?.color ?? "",
    roles: [roles[i % ROLES]],
    avatar: "",
    avatarFrame: "",
    role: i === 0 ? "owner" : i < 20 ? "moderator" : "member",
    online: i % 3 !== 0,
    status: i === CHANGED ? changedStatus : i % 3 === 0 ? "offline" : "online",
    activity: i % 11 === 0 ? "CS2" : "",
    customStatus: "",
    timeoutUntil: 0,
  }));
}

/** The page's main thread so far, in milliseconds: the time its tasks took, and its CPU time. */
interface MainThread {
  task: number;
  cpu: number;
}

/**
 * Reads the page's main-thread clocks (one session). Task time is wall time from each task's
 * start to its end, so on a loaded machine it also counts the time the thread waited for a
 * core; CPU time is what the thread itself ran.
 */
function mainThreadClock(page: Page) {
  const session = page.context().newCDPSession(page);
  const ready = session.then(async (opened) => {
    await opened.send("Performance.enable");
    return opened;
  });
  return async (): Promise<MainThread> => {
    const { metrics } = await (await ready).send("Performance.getMetrics");
    const metric = (name: string) =>
      (metrics.find((entry) => entry.name === name)?.value ?? 0) * 1000;
    return { task: metric("TaskDuration"), cpu: metric("ThreadTime") };
  };
}

const since = (before: MainThread, now: MainThread): MainThread => ({
  task: now.task - before.task,
  cpu: now.cpu - before.cpu,
});

const median = (values: number[]) =>
  [...values].sort((a, b) => a - b)[values.length >> 1] ?? 0;

test("member list of 1000 members", async ({ browser }) => {
  const { ownerAccount, owner, server } = await serverWithMember(
    env.service.url,
  );
  // A second, small server to switch to between the openings of the large one.
  await createServerThroughApi(env.service.url, owner.token, "Зал");
  let reply = members();
  const context = await browser.newContext();
  const isMembersCall = (url: string | URL) =>
    new URL(url).pathname === `/api/servers/${server.id}/members`;
  // While set, the members reply is held back (for the control measurement) until released.
  let holdReply = false;
  const heldReplies: Route[] = [];
  // The reply goes out as plain bytes, not as JSON: Playwright keeps the DevTools network
  // agent on, and that agent decodes every text reply on the page's main thread to keep a copy
  // for the inspector (~3 ms for this one), which no client without DevTools does. The page
  // reads the body the same either way.
  const fulfil = (route: Route) =>
    route.fulfill({
      body: JSON.stringify({ members: reply }),
      contentType: "application/octet-stream",
    });
  await context.route(isMembersCall, (route) =>
    holdReply ? void heldReplies.push(route) : fulfil(route),
  );
  await context.route(
    (url) => url.pathname === `/api/servers/${server.id}/roles`,
    (route) => route.fulfill({ json: { roles } }),
  );
  const page = await context.newPage();
  await page.goto(env.appUrl);
  await signInThroughUi(page, ownerAccount);
  await page.clock.install();
  const mainThread = mainThreadClock(page);
  await mainThread();

  // First draw: main-thread time from a click on the server until the member list's rows
  // fill its view and that frame is painted. The page's clock is faked (so the 30 s reloads
  // can be run at will), so time is taken from the browser's own task accounting rather than
  // the page's clock. The click is a plain mouse click at a place found beforehand and the
  // wait a plain selector check once a frame: the locators' own work (role queries over a
  // thousand rows, hit tests) would add more main-thread time than the list itself. The
  // server is opened several times, switching to a small server in between (the list then
  // starts afresh from the stored members), and the median is taken: on a shared machine one
  // figure is mostly noise.
  const centre = async (place: Locator) => {
    const box = await place.boundingBox();
    if (!box) throw new Error("a server tile is not shown");
    return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  };
  const rail = page.getByRole("navigation", { name: "Серверы" });
  const largeServer = await centre(rail.getByRole("button", { name: /^Клуб/ }));
  const smallServer = await centre(rail.getByRole("button", { name: /^Зал/ }));
  const drawList = async () => {
    const before = await mainThread();
    await page.mouse.click(largeServer.x, largeServer.y);
    await page.waitForFunction(
      () => {
        const list = document.querySelector(".member-list");
        const rows = list?.querySelectorAll(".member-row");
        const last = rows?.[rows.length - 1];
        return (
          list &&
          last &&
          last.getBoundingClientRect().bottom >=
            list.getBoundingClientRect().bottom
        );
      },
      undefined,
      { polling: "raf", timeout: 30_000 },
    );
    await page.evaluate(
      () =>
        new Promise((painted) =>
          requestAnimationFrame(() => requestAnimationFrame(painted)),
        ),
    );
    return since(before, await mainThread());
  };
  const leaveForSmallServer = async () => {
    await page.mouse.click(smallServer.x, smallServer.y);
    await page.locator(".member-row").nth(1).waitFor({ state: "detached" });
    // The small server's own loading must be over before the next opening is timed.
    await page.waitForLoadState("networkidle");
    await page.waitForTimeout(500);
  };
  const draws: MainThread[] = [];
  for (let run = 0; run < 5; run += 1) {
    if (run > 0) await leaveForSmallServer();
    draws.push(await drawList());
  }

  const refresh = async () => {
    const before = await mainThread();
    const reloaded = page.waitForResponse((response) =>
      isMembersCall(response.url()),
    );
    await page.clock.runFor(REFRESH_MS);
    await reloaded;
    await page.waitForTimeout(300);
    return since(before, await mainThread());
  };
  // The same 30 s with the reply held back: what the page does then besides handling the
  // reply (its other timers that fall due in those 30 s, sending the request). The reload's
  // own main-thread time is the difference.
  const heldBack = async () => {
    holdReply = true;
    const requested = page.waitForRequest((request) =>
      isMembersCall(request.url()),
    );
    const before = await mainThread();
    await page.clock.runFor(REFRESH_MS);
    await requested;
    await page.waitForTimeout(300);
    const spent = since(before, await mainThread());
    holdReply = false;
    const released = page.waitForResponse((response) =>
      isMembersCall(response.url()),
    );
    const held = heldReplies.shift();
    if (held) await fulfil(held);
    await released;
    await page.waitForTimeout(300);
    return spent;
  };

  // Whether the changed member's row shows the status its last reply gave, so that a reload
  // measured as cheap is known to have drawn its change.
  const changedRowShows = (status: string) =>
    page.evaluate(
      ({ name, dnd }) =>
        document
          .querySelector(`.member-row[title="${name}"] .member-row__dot`)
          ?.classList.contains("member-row__dot--dnd") === dnd,
      { name: reply[CHANGED]?.nickname ?? "", dnd: status === "dnd" },
    );
  // The reloads are measured with the page's clock paused, so that it moves only by the 30 s
  // each run moves it on. Left running, it follows real time: Playwright moves it with a real
  // timer every 100 ms or sooner (0.3-0.6 ms of main-thread time a tick here; the page has no
  // timer of its own due then but the reload), and a changed run outlasts its held-back
  // control by the reply's round trip, so the ticks of that extra time counted as the
  // change's. The real time between runs also moved each reload earlier in the next run's
  // 30 s (by about 1.3 s a run here), so that in the later runs the clock ran on seven seconds
  // past the request before its reply came, toward the request's 10 s time-out.
  const pauseClock = async () =>
    page.clock.pauseAt((await page.evaluate(() => Date.now())) + 1000);
  await pauseClock();
  const unchanged: MainThread[] = [];
  const changed: MainThread[] = [];
  const control: MainThread[] = [];
  for (let run = 0; run < 5; run += 1) {
    control.push(await heldBack());
    unchanged.push(await refresh());
    const status = run % 2 === 0 ? "dnd" : "online";
    reply = members(status);
    changed.push(await refresh());
    if (!(await changedRowShows(status)))
      throw new Error("the one-change reload did not reach its row");
  }
  if (TRACE_DIR) {
    const profiler = await page.context().newCDPSession(page);
    await profiler.send("Profiler.enable");
    await profiler.send("Profiler.setSamplingInterval", { interval: 100 });
    const traced = async (name: string, action: () => Promise<unknown>) => {
      await browser.startTracing(page, {
        path: `${TRACE_DIR}/${name}.json`,
        screenshots: false,
        ...(TRACE_CATEGORIES && { categories: TRACE_CATEGORIES.split(",") }),
      });
      await profiler.send("Profiler.start");
      await action();
      const { profile } = await profiler.send("Profiler.stop");
      await browser.stopTracing();
      await writeFile(
        `${TRACE_DIR}/${name}.cpuprofile`,
        JSON.stringify(profile),
      );
    };
    // The opening is traced as it is measured, with the clock running.
    await page.clock.resume();
    await leaveForSmallServer();
    await traced("first-draw", drawList);
    await pauseClock();
    // Several one-change reloads: a single one's split into tasks and phases is mostly noise.
    for (let run = 1; run <= TRACED_RELOADS; run += 1) {
      reply = members(reply[CHANGED]?.status === "dnd" ? "online" : "dnd");
      await traced(`one-change-reload-${run}`, refresh);
    }
  }

  const report = (clock: keyof MainThread, title: string) => {
    const of = (samples: MainThread[]) =>
      median(samples.map((sample) => sample[clock]));
    const base = of(control);
    const line = (label: string, value: number, target: number) =>
      `  ${label.padEnd(36)} ${value.toFixed(1).padStart(7)} ms  (target ≤ ${target} ms${value > target ? ", MISSED" : ""})`;
    return [
      title,
      line("first draw", of(draws), TARGET_FIRST_DRAW_MS),
      `  (medians of ${draws.length} openings of the server: ${draws.map((draw) => draw[clock].toFixed(1)).join(", ")} ms)`,
      line(
        "30 s reload, nothing changed",
        Math.max(0, of(unchanged) - base),
        TARGET_REFRESH_MS,
      ),
      line(
        "30 s reload, one member changed",
        Math.max(0, of(changed) - base),
        TARGET_REFRESH_MS,
      ),
      `  (reloads: medians of 5, ${of(unchanged).toFixed(1)} / ${of(changed).toFixed(1)} ms, less ${base.toFixed(1)} ms, the median of`,
      `  5 runs of the same 30 s with the reply held back: the page's other timers due then, the request)`,
      `  (each one-change reload less that median: ${changed.map((sample) => (sample[clock] - base).toFixed(1)).join(", ")} ms)`,
    ];
  };
  console.log(
    [
      `member list, ${MEMBERS} members, ${ROLES} roles — ${cpus().length} cores, load ${loadavg()
        .map((v) => v.toFixed(2))
        .join(" ")}`,
      ...report(
        "task",
        "main-thread task time (wall time of its tasks; grows with the load):",
      ),
      ...report("cpu", "main-thread CPU time:"),
    ].join("\n"),
  );
});
