import { cpus, loadavg } from 'node:os';
import { fileURLToPath } from 'node:url';
import { brotliCompressSync, constants } from 'node:zlib';
// Playwright is installed in the end-to-end folder: it comes through its harness.
import { newAccount, registerThroughUi } from '../../e2e/support/accounts';
import { test, useEnvironment, type BrowserContext } from '../../e2e/support/environment';
import { serveStatic } from '../../e2e/support/staticServer';

const RUNS = Number(process.env.BENCH_RUNS ?? 15);
/**
 * When set, a Chromium performance trace of every start is written into this folder (numbered
 * in order, named by the kind of start), to see where a start's time goes.
 */
const TRACE_DIR = process.env.BENCH_TRACE;
let tracesWritten = 0;
const SIGN_IN_SCREEN = 'form';
const MAIN_LAYOUT = 'nav[aria-label="Серверы"]';
const TARGET_SIGN_IN_MS = 300;
/** Start-ups measured against the bare React page, which drifts with the load as they do. */
const TARGET_SIGN_IN_RATIO = 1.15;
const TARGET_MAIN_LAYOUT_RATIO = 1.3;
const TARGET_INITIAL_JS_BROTLI_KB = 150;
/** Built by the run script: React alone, drawing one form. */
const BASELINE_DIST = fileURLToPath(new URL('../.results/ui-startup-baseline', import.meta.url));

const env = useEnvironment();

interface StartupSample {
  /** Milliseconds from the start of navigation until the screen was in the document. */
  ms: number;
  /** Milliseconds from the start of navigation until the page's scripts had run (0 if later). */
  scriptsRun: number;
  /** Scripts and style sheets requested before that moment. */
  assets: string[];
  /** With BENCH_TRACE: the page's main-thread CPU time until then, read from the trace. */
  cpuMs?: number;
  /** With BENCH_TRACE: milliseconds from the request of the document until /api/me was sent. */
  meSentMs?: number;
}

/** Set in the page's performance timeline when the screen is in the document. */
const SHOWN_MARK = 'startup-screen-shown';

interface TraceEvent {
  name: string;
  pid: number;
  tid: number;
  ts: number;
  dur?: number;
  tdur?: number;
  args?: { name?: string; data?: { url?: string } };
}

/** What a start's trace tells: see {@link mainThreadCpuMs} and {@link meSentMs}. */
function readTrace(trace: Buffer, documentUrl: string): Pick<StartupSample, 'cpuMs' | 'meSentMs'> {
  const events = (JSON.parse(trace.toString()) as { traceEvents: TraceEvent[] }).traceEvents;
  return {
    cpuMs: mainThreadCpuMs(events, documentUrl),
    meSentMs: meSentMs(events, documentUrl),
  };
}

const documentRequest = (events: TraceEvent[], documentUrl: string) =>
  events.find(
    (event) => event.name === 'ResourceSendRequest' && event.args?.data?.url === documentUrl,
  );

/**
 * When the start-up sign-in check's request left, from the request of the document: how far
 * the service's answer about a stored token is from waiting for the interface's own scripts.
 */
function meSentMs(events: TraceEvent[], documentUrl: string): number | undefined {
  const requested = documentRequest(events, documentUrl);
  if (!requested) return undefined;
  const sent = events.find(
    (event) =>
      event.name === 'ResourceSendRequest' &&
      event.ts >= requested.ts &&
      event.args?.data?.url?.endsWith('/api/me'),
  );
  return sent ? (sent.ts - requested.ts) / 1000 : undefined;
}

/**
 * The page's main-thread CPU time from the request of its document until the screen was
 * shown, read from the start's trace. It moves far less with the machine's load than the
 * times do, which include waiting for a core.
 */
function mainThreadCpuMs(events: TraceEvent[], documentUrl: string): number | undefined {
  const shown = events.find((event) => event.name === SHOWN_MARK);
  const requested = documentRequest(events, documentUrl);
  const mainThread = events.find(
    (event) =>
      event.name === 'thread_name' &&
      event.args?.name === 'CrRendererMain' &&
      event.pid === shown?.pid,
  );
  if (!shown || !requested || !mainThread) return undefined;
  // Every task of the thread, the microtask checkpoints that run between tasks included (a
  // promise's continuation draws the main layout in one); a task nested in another counts once.
  const tasks = events
    .filter(
      (event) =>
        event.name === 'RunTask' &&
        event.pid === mainThread.pid &&
        event.tid === mainThread.tid &&
        event.ts >= requested.ts &&
        event.ts < shown.ts,
    )
    .sort((a, b) => a.ts - b.ts);
  let cpu = 0;
  let busyUntil = -Infinity;
  for (const task of tasks) {
    if (task.ts < busyUntil) continue;
    cpu += task.tdur ?? 0;
    busyUntil = task.ts + (task.dur ?? 0);
  }
  return cpu / 1000;
}

/** What the page logs once the screen is in the document and its sample is recorded. */
const SAMPLE_READY = 'zephro-startup-sample-ready';
/** A start that shows nothing in this time has gone wrong: fail with its screen, not the test's time-out. */
const START_TIMEOUT_MS = 30_000;

/**
 * Records, inside the page, the moment an element matching `selector` first enters the
 * document, and the scripts and style sheets requested before it; then logs SAMPLE_READY.
 */
function watchFor(selector: string) {
  return `(() => {
    const done = () => {
      const ms = performance.now();
      const assets = performance
        .getEntriesByType('resource')
        .filter((entry) => entry.startTime <= ms && /\\.(js|css)(\\?|$)/.test(entry.name))
        .map((entry) => entry.name);
      const [navigation] = performance.getEntriesByType('navigation');
      window.__startup = { ms, assets, scriptsRun: navigation.domContentLoadedEventStart };
      performance.mark(${JSON.stringify(SHOWN_MARK)});
      console.debug(${JSON.stringify(SAMPLE_READY)});
    };
    new MutationObserver((_records, observer) => {
      if (document.querySelector(${JSON.stringify(selector)})) {
        observer.disconnect();
        done();
      }
    }).observe(document, { childList: true, subtree: true });
  })();`;
}

/** Whether the browser's token vault (IndexedDB) holds a sealed token. Runs in the page. */
function storedTokenWritten(): Promise<boolean> {
  return new Promise((resolve) => {
    const opening = indexedDB.open('zephro');
    opening.onerror = () => resolve(false);
    opening.onsuccess = () => {
      const database = opening.result;
      const settle = (written: boolean) => {
        database.close();
        resolve(written);
      };
      try {
        const reading = database
          .transaction('credentials')
          .objectStore('credentials')
          .get('zephro-token');
        reading.onsuccess = () => settle(reading.result !== undefined);
        reading.onerror = () => settle(false);
      } catch {
        settle(false);
      }
    };
  });
}

async function timeStartup(
  context: BrowserContext,
  kind: string,
  selector: string,
  url = env.appUrl,
): Promise<StartupSample> {
  const page = await context.newPage();
  await page.addInitScript(watchFor(selector));
  const tracer = TRACE_DIR ? context.browser() : null;
  if (tracer) {
    const number = String((tracesWritten += 1)).padStart(2, '0');
    await tracer.startTracing(page, {
      path: `${TRACE_DIR}/${number}-${kind}.json`,
    });
  }
  // Waiting on the page's log rather than polling it keeps Playwright's own scripts out of the
  // page while it starts: they would run on its main thread inside the measured time.
  const ready = page.waitForEvent('console', {
    predicate: (message) => message.text() === SAMPLE_READY,
    timeout: START_TIMEOUT_MS,
  });
  await page.goto(url);
  await ready.catch(async () => {
    const shown = await page.locator('body').ariaSnapshot();
    throw new Error(`the start never showed "${selector}"; the page shows:\n${shown}`);
  });
  const result = (await page.evaluate(
    () => (window as { __startup?: unknown }).__startup,
  )) as StartupSample;
  if (tracer) Object.assign(result, readTrace(await tracer.stopTracing(), url));
  await page.close();
  return result;
}

async function assetSizes(urls: string[]) {
  const sizes = { js: { raw: 0, brotli: 0 }, css: { raw: 0, brotli: 0 } };
  for (const url of new Set(urls)) {
    const body = Buffer.from(await (await fetch(url)).arrayBuffer());
    const kind = new URL(url).pathname.endsWith('.css') ? sizes.css : sizes.js;
    kind.raw += body.length;
    kind.brotli += brotliCompressSync(body, {
      params: { [constants.BROTLI_PARAM_QUALITY]: 11 },
    }).length;
  }
  return sizes;
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle]! : (sorted[middle - 1]! + sorted[middle]!) / 2;
}

const ratio = (part: number, floor: number) => `${(part / floor).toFixed(2)}×`.padStart(8);
const kb = (bytes: number) => `${(bytes / 1024).toFixed(1)} KB`;
const ms = (value: number) => `${value.toFixed(0)} ms`;
const verdict = (ok: boolean) => (ok ? 'within target' : 'OVER TARGET');

test('start-up of the interface', async ({ browser }) => {
  // No stored token: a profile nobody ever signed in with. Its first start is a cold one
  // (nothing cached yet); the medians leave it out.
  const signedOut = await browser.newContext();
  const coldStart = await timeStartup(signedOut, 'sign-in', SIGN_IN_SCREEN);

  // The floor: a bare React page with one form, from a server of its own. Its first start
  // warms that server and profile up, as the cold start does the interface's.
  const baselineSite = await serveStatic(BASELINE_DIST);
  const baselineUrl = `${baselineSite.origin}/index.html`;
  const baselineContext = await browser.newContext();
  await timeStartup(baselineContext, 'floor', 'form', baselineUrl);

  // A stored token: one profile signed in once, then started again and again.
  const signedIn = await browser.newContext();
  const first = await signedIn.newPage();
  await first.goto(env.appUrl);
  await registerThroughUi(first, newAccount('Замер'));
  // The token is stored in the background once the session has started; closing the page
  // before that write is done would leave the profile without a stored sign-in.
  await first.waitForFunction(storedTokenWritten);
  await first.close();

  // The three kinds of start take turns, so that a change in the machine's load falls on
  // all of them alike and the ratios compare starts made under the same load.
  const warmStarts: StartupSample[] = [];
  const baseline: StartupSample[] = [];
  const main: StartupSample[] = [];
  for (let run = 0; run < RUNS; run += 1) {
    warmStarts.push(await timeStartup(signedOut, 'sign-in', SIGN_IN_SCREEN));
    baseline.push(await timeStartup(baselineContext, 'floor', 'form', baselineUrl));
    main.push(await timeStartup(signedIn, 'main', MAIN_LAYOUT));
  }
  await Promise.all([signedOut.close(), baselineContext.close(), signedIn.close()]);
  await baselineSite.close();

  const signInMs = median(warmStarts.map((sample) => sample.ms));
  const scriptsMs = median(warmStarts.map((sample) => sample.scriptsRun));
  const mainMs = median(main.map((sample) => sample.ms));
  const baselineMs = median(baseline.map((sample) => sample.ms));
  const baselineScriptsMs = median(baseline.map((sample) => sample.scriptsRun));
  const sizes = await assetSizes(coldStart.assets);
  const cpu = (samples: StartupSample[]) =>
    ms(median(samples.map((sample) => sample.cpuMs ?? NaN)));
  const lines = [
    `ui-startup: medians of ${RUNS} starts in headless Chromium against the real service`,
    `  (machine: ${cpus().length} cores, load average ${loadavg()[0]!.toFixed(1)}; times grow with the load)`,
    `  navigation → sign-in screen (no token)   ${ms(signInMs).padStart(8)}   target ≤ ${TARGET_SIGN_IN_MS} ms: ${verdict(signInMs <= TARGET_SIGN_IN_MS)}`,
    `    of which loading and running the scripts ${ms(scriptsMs).padStart(7)}`,
    `  bare React page with one form (floor)     ${ms(baselineMs).padStart(7)}`,
    `    of which loading and running the scripts ${ms(baselineScriptsMs).padStart(7)}`,
    `    sign-in screen / floor                  ${ratio(signInMs, baselineMs)}   target ≤ ${TARGET_SIGN_IN_RATIO}×: ${verdict(signInMs / baselineMs <= TARGET_SIGN_IN_RATIO)}`,
    `  first start ever → sign-in screen (cold)  ${ms(coldStart.ms).padStart(7)}`,
    `  navigation → main layout (stored token)  ${ms(mainMs).padStart(8)}`,
    `    main layout / floor                     ${ratio(mainMs, baselineMs)}   target ≤ ${TARGET_MAIN_LAYOUT_RATIO}×: ${verdict(mainMs / baselineMs <= TARGET_MAIN_LAYOUT_RATIO)}`,
    `  JavaScript before the first screen       ${kb(sizes.js.raw).padStart(9)} raw, ${kb(sizes.js.brotli)} Brotli   target ≤ ${TARGET_INITIAL_JS_BROTLI_KB} KB: ${verdict(sizes.js.brotli <= TARGET_INITIAL_JS_BROTLI_KB * 1024)}`,
    ...(TRACE_DIR
      ? [
          `  main-thread CPU before the screen (traced starts): sign-in ${cpu(warmStarts)}, floor ${cpu(baseline)}, main layout ${cpu(main)}`,
          `  /api/me sent after the document's request (traced starts with a stored token): ${ms(median(main.map((sample) => sample.meSentMs ?? NaN)))}`,
        ]
      : []),
    `  CSS before the first screen              ${kb(sizes.css.raw).padStart(9)} raw, ${kb(sizes.css.brotli)} Brotli`,
  ];
  console.log(`\n${lines.join('\n')}\n`);
});
