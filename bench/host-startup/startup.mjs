// Measures, for the host and for Chromium's app mode showing the same ui/dist, in two states:
//   sign-in screen: from spawning the process to the page's first contentful paint;
//   signed in:      both started with a stored sign-in against a local service whose server
//                   has 20 members and 500 messages in its text channel; from spawning the
//                   process to the drawn room (the page opens the server and the channel
//                   itself, as a user's two clicks would, and waits for the newest message);
//   CPU:            the processor time the process tree has used by the memory reading;
//   memory:         PSS summed over the whole process tree after 10 s idle (RSS would count
//                   the pages shared between the processes once per process), split by kind
//                   of process; as root also "alone": the tree's distinct resident pages, which
//                   is what PSS reads when no other program shares the tree's pages.
// Both run under one private Xvfb, one after the other, several times; medians and ratios
// are printed. BENCH_RUNS sets the number of runs (default 3), BENCH_IDLE_MS the idle time,
// BENCH_HOST_FLAGS engine switches to try on the host (added to those the benchmark sets),
// BENCH_HOST_ENV environment settings to try on the host ("NAME=value NAME=value"),
// BENCH_SIGNED_IN_ONLY=1 skips the sign-in screen.
// The service listens on the origin the interface and the host were built for
// (ZEPHRO_PRIMARY_ORIGIN, else config/deployment.json).

import { spawn } from 'node:child_process';
import {
  closeSync,
  createReadStream,
  mkdtempSync,
  openSync,
  readdirSync,
  readFileSync,
  readSync,
  rmSync,
  statSync,
} from 'node:fs';
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const repo = fileURLToPath(new URL('../..', import.meta.url));
const WebSocket = createRequire(path.join(repo, 'e2e/package.json'))('ws');
const runs = Number(process.env.BENCH_RUNS ?? 3);
const idleMs = Number(process.env.BENCH_IDLE_MS ?? 10_000);
const hostFlags = ['--disable-gpu', process.env.BENCH_HOST_FLAGS ?? ''].join(' ').trim();
const hostEnv = Object.fromEntries(
  (process.env.BENCH_HOST_ENV ?? '').split(' ').filter(Boolean).map((entry) => {
    const [name, ...value] = entry.split('=');
    return [name, value.join('=')];
  }),
);
const asRoot = process.getuid?.() === 0;
const scratch = mkdtempSync(path.join(tmpdir(), 'zephro-bench-'));
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function startXvfb() {
  const server = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
  });
  const display = await new Promise((resolve, reject) => {
    let text = '';
    server.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) resolve(`:${text.trim()}`);
    });
    server.once('exit', (code) => reject(new Error(`Xvfb exited with ${code}`)));
  });
  return { display, stop: () => server.kill('SIGTERM') };
}

// Serves ui/dist for the Chromium peer, as a web server would.
async function serveInterface() {
  const root = path.join(repo, 'ui/dist');
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.svg': 'image/svg+xml', '.woff2': 'font/woff2' };
  const server = createServer((request, response) => {
    const relative = decodeURIComponent(new URL(request.url, 'http://x').pathname).replace(/^\/+/, '');
    let file = path.join(root, relative || 'index.html');
    if (!file.startsWith(root) || !statSync(file, { throwIfNoEntry: false })?.isFile()) {
      file = path.join(root, 'index.html');
    }
    response.writeHead(200, { 'content-type': types[path.extname(file)] ?? 'application/octet-stream' });
    createReadStream(file).pipe(response);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { origin: `http://127.0.0.1:${server.address().port}`, stop: () => server.close() };
}

async function freePort() {
  const server = createServer();
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

async function devToolsPage(port, urlPrefix) {
  const deadline = Date.now() + 30_000;
  while (Date.now() < deadline) {
    try {
      const pages = await (await fetch(`http://127.0.0.1:${port}/json`)).json();
      const page = pages.find((candidate) => candidate.type === 'page' && candidate.url.startsWith(urlPrefix));
      if (page) return page.webSocketDebuggerUrl;
    } catch {
      // not listening yet
    }
    await sleep(20);
  }
  throw new Error(`no page at ${urlPrefix}`);
}

// Evaluates a promise-yielding expression in the page behind a DevTools socket address.
async function evaluateInPage(socketUrl, expression) {
  const socket = new WebSocket(socketUrl);
  await new Promise((resolve, reject) => {
    socket.once('open', resolve);
    socket.once('error', reject);
  });
  socket.send(JSON.stringify({ id: 1, method: 'Runtime.evaluate', params: { expression, awaitPromise: true, returnByValue: true } }));
  const answer = await new Promise((resolve) => socket.on('message', (data) => {
    const message = JSON.parse(data.toString());
    if (message.id === 1) resolve(message);
  }));
  socket.close();
  const value = answer.result?.result?.value;
  if (value === undefined) throw new Error(`no answer: ${JSON.stringify(answer)}`);
  return value;
}

// The page may still be replacing its first document when we attach: ask again then.
async function evaluateOnceLoaded(socketUrl, expression) {
  for (let attempt = 1; ; attempt += 1) {
    try {
      return await evaluateInPage(socketUrl, expression);
    } catch (error) {
      if (attempt === 20 || !String(error).includes('context was destroyed')) throw error;
      await sleep(20);
    }
  }
}

// A start that never reaches its screen (a page that cannot reach the service, say) fails the
// run instead of waiting for ever.
const readyLimitMs = 60_000;
function withinLimit(promise, what) {
  let timer;
  const limit = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what}: not ready within ${readyLimitMs / 1000} s`)), readyLimitMs);
  });
  return Promise.race([promise, limit]).finally(() => clearTimeout(timer));
}

// The wall-clock time of the page's first contentful paint.
const firstPaint = `new Promise((resolve) => {
  const paintTime = (entries) => entries.find((entry) => entry.name === 'first-contentful-paint');
  const found = paintTime(performance.getEntriesByType('paint'));
  if (found) return resolve(performance.timeOrigin + found.startTime);
  new PerformanceObserver((list, observer) => {
    const entry = paintTime(list.getEntries());
    if (entry) { observer.disconnect(); resolve(performance.timeOrigin + entry.startTime); }
  }).observe({ type: 'paint', buffered: true });
})`;

// The wall-clock time at which the room shows its newest message in a drawn frame. The page
// opens the server and the channel as soon as their buttons exist, as a user would.
const roomDrawn = ({ serverName, channelName, newestText }) => `new Promise((resolve) => {
  const ready = () => {
    const rail = document.querySelector('nav[aria-label="Серверы"]');
    const server = rail && [...rail.querySelectorAll('button')]
      .find((button) => (button.getAttribute('aria-label') ?? '').startsWith(${JSON.stringify(serverName)}));
    if (!server) return false;
    if (server.getAttribute('aria-current') !== 'page') { server.click(); return false; }
    const channel = [...document.querySelectorAll('.channel-row__name')]
      .find((name) => name.textContent === ${JSON.stringify(channelName)})?.closest('button');
    if (!channel) return false;
    if (channel.getAttribute('aria-current') !== 'page') { channel.click(); return false; }
    return [...document.querySelectorAll('.chat-panel__messages > li')]
      .some((row) => row.textContent.includes(${JSON.stringify(newestText)}));
  };
  const observer = new MutationObserver(() => check());
  const check = () => {
    if (!ready()) return;
    observer.disconnect();
    requestAnimationFrame(() => setTimeout(() => resolve(performance.timeOrigin + performance.now())));
  };
  observer.observe(document, { childList: true, subtree: true, attributes: true, characterData: true });
  check();
})`;

function processTree(rootPid) {
  const children = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(entry));
    } catch {
      // gone meanwhile
    }
  }
  const tree = [];
  const pending = [rootPid];
  while (pending.length) {
    const pid = pending.pop();
    tree.push(pid);
    pending.push(...(children.get(pid) ?? []));
  }
  return tree;
}

// What a process of the tree does, from Chromium's switches: the browser process (the root),
// "renderer", "gpu-process", "zygote", or "utility:<service>" (network, audio, storage, …).
function processKind(pid, rootPid) {
  if (pid === rootPid) return 'browser';
  let switches;
  try {
    // Chromium rewrites its command line into one string: split on spaces as well.
    switches = readFileSync(`/proc/${pid}/cmdline`, 'utf8').split(/[\0 ]/);
  } catch {
    return 'gone';
  }
  const value = (name) => switches.find((s) => s.startsWith(`--${name}=`))?.slice(name.length + 3);
  const type = value('type');
  if (type !== 'utility') return type ?? path.basename(switches[0] ?? '?');
  const service = value('utility-sub-type') ?? '';
  return `utility:${service.replace(/\.mojom\..*$/, '').replace(/^.*\./, '') || '?'}`;
}

// PSS in megabytes per kind of process, with the number of processes of each kind.
function pssByKind(pids) {
  const kinds = new Map();
  for (const pid of pids) {
    let kilobytes = 0;
    try {
      const match = /^Pss:\s+(\d+) kB/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'));
      if (match) kilobytes = Number(match[1]);
    } catch {
      continue; // a zombie or a process that has just gone
    }
    const kind = processKind(pid, pids[0]);
    const entry = kinds.get(kind) ?? { megabytes: 0, count: 0 };
    entry.megabytes += kilobytes / 1024;
    entry.count += 1;
    kinds.set(kind, entry);
  }
  return kinds;
}

// The processor time the tree's live processes have used so far, in seconds: less sensitive to
// other programs' load than the wall-clock start-up time.
function cpuSeconds(pids) {
  let ticks = 0;
  for (const pid of pids) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      ticks += Number(fields[11]) + Number(fields[12]); // utime, stime
    } catch {
      // gone meanwhile
    }
  }
  return ticks / 100; // USER_HZ
}

// The page ranges of the mappings in an smaps text that have anything resident.
function* residentRanges(smaps) {
  let range = null;
  for (const line of smaps.split('\n')) {
    const header = /^([0-9a-f]+)-([0-9a-f]+) /.exec(line);
    if (header) {
      range = { first: parseInt(header[1], 16) / 4096, last: parseInt(header[2], 16) / 4096 };
    } else if (range && line.startsWith('Rss:')) {
      if (!/^Rss:\s+0 kB/.test(line)) yield range;
      range = null;
    }
  }
}

// The tree's resident memory counted as if nothing else ran: every physical page that any of
// its processes maps, once. Summed PSS divides a page shared with a process outside the tree
// (another copy of the same browser, say) among all of them, so it falls whenever other
// programs of the same build happen to run; this figure does not. It reads the page frame
// numbers from /proc/PID/pagemap, which only root sees: without them it is null.
function distinctResidentMegabytes(pids) {
  const frames = new Set();
  const entry = Buffer.alloc(8 * 4096);
  for (const pid of pids) {
    let maps;
    let pagemap;
    try {
      maps = readFileSync(`/proc/${pid}/smaps`, 'utf8');
      pagemap = openSync(`/proc/${pid}/pagemap`, 'r');
    } catch {
      continue; // gone meanwhile
    }
    try {
      for (const { first, last } of residentRanges(maps)) {
        for (let page = first; page < last; page += 4096) {
          const read = readSync(pagemap, entry, 0, Math.min(4096, last - page) * 8, page * 8);
          for (let offset = 0; offset + 8 <= read; offset += 8) {
            const high = entry.readUInt32LE(offset + 4);
            if (!(high & 0x80000000)) continue; // not present
            const frame = (high & 0x7fffff) * 2 ** 32 + entry.readUInt32LE(offset);
            if (frame === 0) return null; // frame numbers hidden from this user
            frames.add(frame);
          }
        }
      }
    } finally {
      closeSync(pagemap);
    }
  }
  return (frames.size * 4096) / (1024 * 1024);
}

const describeKinds = (kinds) =>
  [...kinds]
    .sort(([, a], [, b]) => b.megabytes - a.megabytes)
    .map(([kind, { megabytes, count }]) => `${kind}${count > 1 ? ` ×${count}` : ''} ${megabytes.toFixed(1)}`)
    .join(' · ');

async function stopTree(child) {
  const pids = processTree(child.pid);
  // A child killed by a signal (a crash) has exited with a null exit code: wait only for one
  // still running.
  const running = child.exitCode === null && child.signalCode === null;
  const exited = running ? new Promise((resolve) => child.once('exit', resolve)) : null;
  for (const pid of pids) {
    try {
      process.kill(pid, 'SIGKILL');
    } catch {
      // already gone
    }
  }
  await exited;
}

// One start of a client: the time from spawning it to `readyExpression` answering in its page,
// and its tree's memory after the idle time.
async function measure(client, readyExpression) {
  const port = await freePort();
  const { command, args, env } = client.launch(port);
  const spawnedAt = Date.now();
  const child = spawn(command, args, { env, stdio: 'ignore' });
  try {
    const page = await devToolsPage(port, client.urlPrefix);
    const readyAt = await withinLimit(evaluateOnceLoaded(page, readyExpression), client.name);
    await sleep(idleMs);
    if (child.exitCode !== null || child.signalCode !== null) {
      throw new Error(`${client.name} exited (${child.signalCode ?? child.exitCode}) before its memory was read`);
    }
    const pids = processTree(child.pid);
    const cpuS = cpuSeconds(pids);
    const kinds = pssByKind(pids);
    const pssMb = [...kinds.values()].reduce((sum, { megabytes }) => sum + megabytes, 0);
    return {
      name: client.name,
      startupMs: readyAt - spawnedAt,
      cpuS,
      pssMb,
      aloneMb: distinctResidentMegabytes(pids),
      processes: pids.length,
      kinds,
    };
  } finally {
    await stopTree(child);
  }
}

function freshEnvironment(display) {
  const home = mkdtempSync(path.join(scratch, 'home-'));
  const runtime = mkdtempSync(path.join(scratch, 'runtime-'));
  return {
    PATH: process.env.PATH,
    HOME: home,
    DISPLAY: display,
    XDG_RUNTIME_DIR: runtime,
    XDG_DATA_HOME: path.join(home, 'data'),
    XDG_CONFIG_HOME: path.join(home, 'config'),
    XDG_CACHE_HOME: path.join(home, 'cache'),
    DBUS_SESSION_BUS_ADDRESS: `unix:path=${path.join(runtime, 'no-bus')}`,
  };
}

// The host in a home of its own; every launch of one client value starts from that home.
function hostClient(display) {
  const env = freshEnvironment(display);
  return {
    name: 'host',
    urlPrefix: 'zephro-app://main/',
    launch: (port) => ({
      command: path.join(repo, 'build/host/zephro'),
      args: [],
      env: {
        ...env,
        QTWEBENGINE_REMOTE_DEBUGGING: String(port),
        QTWEBENGINE_CHROMIUM_FLAGS: hostFlags,
        ...(asRoot ? { QTWEBENGINE_DISABLE_SANDBOX: '1' } : {}),
        ...hostEnv,
      },
    }),
  };
}

function chromiumClient(display, origin) {
  const env = freshEnvironment(display);
  return {
    name: 'chromium --app',
    urlPrefix: origin,
    launch: (port) => ({
      command: 'chromium',
      args: [
        `--app=${origin}/index.html`,
        `--user-data-dir=${path.join(env.HOME, 'chromium')}`,
        `--remote-debugging-port=${port}`,
        '--window-size=1280,800',
        '--disable-gpu',
        '--no-first-run',
        '--no-default-browser-check',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
        ...(asRoot ? ['--no-sandbox'] : []),
      ],
      env,
    }),
  };
}

// --- the signed-in state --------------------------------------------------------------------

const deployment = JSON.parse(readFileSync(path.join(repo, 'config/deployment.json'), 'utf8'));
const serviceOrigin = process.env.ZEPHRO_PRIMARY_ORIGIN || deployment.primaryOrigin;

async function startService(allowOrigin) {
  const dataDir = mkdtempSync(path.join(scratch, 'service-'));
  const listen = new URL(serviceOrigin).host;
  // A service left on the port (an earlier run still stopping, say) would answer the health
  // check for ours and already know the benchmark's accounts.
  for (const deadline = Date.now() + 10_000; await fetch(`${serviceOrigin}/api/health`).then(() => true, () => false); await sleep(200)) {
    if (Date.now() > deadline) throw new Error(`another service already listens on ${listen}`);
  }
  const service = spawn(path.join(repo, 'build/service/zephro-service'),
    // The busy room is written in bursts of 100 messages a member: far above a user's rate limit.
    ['--listen', listen, '--data', dataDir, '--allow-origin', allowOrigin, '--password-hash-cost', 'test',
      '--messages-per-second', '1000'],
    { stdio: ['ignore', 'ignore', 'pipe'] });
  let errors = '';
  service.stderr.on('data', (chunk) => (errors += chunk));
  for (const deadline = Date.now() + 10_000; Date.now() < deadline; await sleep(50)) {
    if (service.exitCode !== null) throw new Error(`the service did not start on ${listen}: ${errors}`);
    try {
      if ((await fetch(`${serviceOrigin}/api/health`)).ok) return { stop: () => service.kill('SIGTERM') };
    } catch {
      // not listening yet
    }
  }
  service.kill('SIGKILL');
  throw new Error(`the service did not answer on ${listen}`);
}

async function callApi(method, route, { token, body } = {}) {
  const response = await fetch(`${serviceOrigin}${route}`, {
    method,
    headers: { 'Content-Type': 'application/json', ...(token ? { Authorization: `Bearer ${token}` } : {}) },
    body: body && JSON.stringify(body),
  });
  const reply = await response.json().catch(() => ({}));
  if (!response.ok) throw new Error(`${method} ${route}: ${response.status} ${JSON.stringify(reply)}`);
  return reply;
}

// Sends chat messages into a room the way a client's room connection does. The service takes at
// most 256 frames in flight per socket, so they go in batches, each confirmed by the answer to
// a repeated Identify (frames are handled in order).
async function sendToRoom(token, roomId, texts) {
  const socket = new WebSocket(`${serviceOrigin.replace(/^http/, 'ws')}/ws`);
  const frames = [];
  let wake = () => {};
  socket.on('message', (data) => {
    frames.push(JSON.parse(data.toString()));
    wake();
  });
  const frameOf = async (type) => {
    for (;;) {
      const index = frames.findIndex((frame) => frame.type === type);
      if (index >= 0) return frames.splice(index, 1)[0];
      await new Promise((resolve) => (wake = resolve));
    }
  };
  await new Promise((resolve, reject) => {
    socket.once('open', resolve);
    socket.once('error', reject);
  });
  socket.send(JSON.stringify({ type: 'Identify', token }));
  await frameOf('Identified');
  socket.send(JSON.stringify({ type: 'JoinRoom', room_id: roomId }));
  for (let first = 0; first < texts.length; first += 100) {
    for (const text of texts.slice(first, first + 100)) socket.send(JSON.stringify({ type: 'ChatMessage', text }));
    socket.send(JSON.stringify({ type: 'Identify', token }));
    await frameOf('Error');
  }
  socket.close();
}

// A server with 20 members and 500 messages in its text channel; the reader owns it.
async function busyServer() {
  const accounts = Array.from({ length: 20 }, (_, i) => ({
    nickname: `Участник ${i + 1}`,
    email: `member-${i + 1}@bench.test`,
    password: `secret-${i + 1}-bench`,
  }));
  const members = [];
  for (const account of accounts) members.push((await callApi('POST', '/api/register', { body: account })).token);
  const serverName = 'Клуб';
  const { server } = await callApi('POST', '/api/servers', { token: members[0], body: { name: serverName } });
  const { link } = await callApi('POST', `/api/servers/${server.id}/invite-link`, { token: members[0], body: {} });
  for (const token of members.slice(1)) await callApi('POST', '/api/join-link', { token, body: { code: link } });
  const channel = server.channels.find(({ type }) => type === 'text');
  const texts = Array.from({ length: 500 }, (_, i) =>
    `Сообщение ${i + 1}: обсуждаем планы на выходные, кто придёт и что принести с собой.`);
  for (let writer = 0; writer < 5; writer += 1) {
    await sendToRoom(members[writer], channel.id, texts.slice(writer * 100, writer * 100 + 100));
  }
  return { reader: accounts[0], serverName, channelName: channel.name, newestText: texts.at(-1) };
}

// Signs in through the sign-in form, as the user of an earlier session did; the client keeps
// the sign-in in its own storage (the host's credential store, here its file fallback since
// no keyring answers; the browser's protected storage). That start also warms the caches, as
// every later start of a real user finds them.
const signInThroughForm = ({ email, password }) => `new Promise((resolve) => {
  const fill = () => {
    const form = document.querySelector('form');
    const fields = [['input[type="email"]', ${JSON.stringify(email)}], ['input[type="password"]', ${JSON.stringify(password)}]]
      .map(([selector, value]) => [form?.querySelector(selector), value]);
    if (fields.some(([input]) => !input)) return setTimeout(fill, 50);
    const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
    for (const [input, value] of fields) {
      setValue.call(input, value);
      input.dispatchEvent(new Event('input', { bubbles: true }));
    }
    form.requestSubmit();
    resolve(true);
  };
  fill();
})`;

async function storeSignIn(client, account, readyExpression) {
  const port = await freePort();
  const { command, args, env } = client.launch(port);
  const child = spawn(command, args, { env, stdio: 'ignore' });
  try {
    const page = await devToolsPage(port, client.urlPrefix);
    await evaluateOnceLoaded(page, signInThroughForm(account));
    await withinLimit(evaluateOnceLoaded(page, readyExpression), `${client.name} signing in`);
    await sleep(2000); // the stored sign-in settles
  } finally {
    await stopTree(child);
  }
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

// `clientsForRun` gives the host and the peer to start in each run.
async function compare(title, clientsForRun, readyExpression, targets) {
  console.log(`\n${title}`);
  const results = { host: [], peer: [] };
  for (let run = 1; run <= runs; run += 1) {
    const clients = await clientsForRun();
    for (const key of ['host', 'peer']) {
      const result = await measure(clients[key], readyExpression);
      results[key].push(result);
      console.log(
        `run ${run} ${result.name.padEnd(15)} start-up ${result.startupMs.toFixed(0).padStart(5)} ms` +
          `   CPU ${result.cpuS.toFixed(2).padStart(5)} s` +
          `   PSS ${result.pssMb.toFixed(1).padStart(6)} MB over ${result.processes} processes` +
          (result.aloneMb === null ? '' : `   alone ${result.aloneMb.toFixed(1).padStart(6)} MB`),
      );
      console.log(`      ${describeKinds(result.kinds)}`);
    }
  }
  const summary = (key) => ({
    startup: median(results[key].map((r) => r.startupMs)),
    cpu: median(results[key].map((r) => r.cpuS)),
    pss: median(results[key].map((r) => r.pssMb)),
    alone: results[key].some((r) => r.aloneMb === null) ? null : median(results[key].map((r) => r.aloneMb)),
  });
  const host = summary('host');
  const peer = summary('peer');
  const alone = (figures) => (figures.alone === null ? '' : `   alone ${figures.alone.toFixed(1)} MB`);
  console.log(`medians over ${runs} runs (idle ${idleMs / 1000} s before the memory reading):`);
  const figures = (f) => `start-up ${f.startup.toFixed(0)} ms   CPU ${f.cpu.toFixed(2)} s   PSS ${f.pss.toFixed(1)} MB${alone(f)}`;
  console.log(`  host            ${figures(host)}`);
  console.log(`  chromium --app  ${figures(peer)}`);
  // Three decimals: at two, a ratio just over its target (0.551) would print as the target itself.
  console.log(`  ratio host/peer start-up ${(host.startup / peer.startup).toFixed(3)} (target <= ${targets.startup.toFixed(2)})` +
    `   memory ${(host.pss / peer.pss).toFixed(3)} (target <= ${targets.memory.toFixed(2)})` +
    (host.alone === null || peer.alone === null ? '' : `   memory alone ${(host.alone / peer.alone).toFixed(3)}`));
  console.log(`  load average now ${readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ')}`);
}

const xvfb = await startXvfb();
const site = await serveInterface();
let service;
try {
  console.log(`load average ${readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ')}`);
  console.log(`engine switches given to the host (it adds its own): ${hostFlags}`);
  if (Object.keys(hostEnv).length) console.log(`environment given to the host: ${process.env.BENCH_HOST_ENV}`);
  const freshClients = () => ({ host: hostClient(xvfb.display), peer: chromiumClient(xvfb.display, site.origin) });
  if (process.env.BENCH_SIGNED_IN_ONLY !== '1') {
    // A first start each, in a new home.
    await compare('sign-in screen (time to first paint)', freshClients, firstPaint, { startup: 0.8, memory: 0.6 });
  }

  service = await startService(site.origin);
  const room = await busyServer();
  const drawn = roomDrawn(room);
  const signedIn = freshClients();
  for (const client of Object.values(signedIn)) await storeSignIn(client, room.reader, drawn);
  await compare('signed in, a room with 500 messages open (time to the drawn room)', () => signedIn, drawn,
    { startup: 0.7, memory: 0.55 });
} finally {
  service?.stop();
  site.stop();
  xvfb.stop();
  rmSync(scratch, { recursive: true, force: true });
}
