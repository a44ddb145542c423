// Measures, for the host and for Chromium's app mode showing the same ui/dist:
//   start-up: from spawning the process to the page's first contentful paint;
//   memory:   PSS summed over the whole process tree after 10 s idle (RSS would count
//             the pages shared between the processes once per process).
// Both run under one private Xvfb, one after the other, several times; medians and ratios
// are printed. BENCH_RUNS sets the number of runs (default 3), BENCH_IDLE_MS the idle time.

import { spawn } from 'node:child_process';
import { createReadStream, mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const repo = fileURLToPath(new URL('../..', import.meta.url));
const WebSocket = createRequire(path.join(repo, 'e2e/package.json'))('ws');
const runs = Number(process.env.BENCH_RUNS ?? 3);
const idleMs = Number(process.env.BENCH_IDLE_MS ?? 10_000);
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

// The wall-clock time of the page's first contentful paint.
async function firstPaintTime(socketUrl) {
  const socket = new WebSocket(socketUrl);
  await new Promise((resolve, reject) => {
    socket.once('open', resolve);
    socket.once('error', reject);
  });
  const expression = `new Promise((resolve) => {
    const paintTime = (entries) => entries.find((entry) => entry.name === 'first-contentful-paint');
    const found = paintTime(performance.getEntriesByType('paint'));
    if (found) return resolve(performance.timeOrigin + found.startTime);
    new PerformanceObserver((list, observer) => {
      const entry = paintTime(list.getEntries());
      if (entry) { observer.disconnect(); resolve(performance.timeOrigin + entry.startTime); }
    }).observe({ type: 'paint', buffered: true });
  })`;
  socket.send(JSON.stringify({ id: 1, method: 'Runtime.evaluate', params: { expression, awaitPromise: true, returnByValue: true } }));
  const answer = await new Promise((resolve) => socket.on('message', (data) => {
    const message = JSON.parse(data.toString());
    if (message.id === 1) resolve(message);
  }));
  socket.close();
  const value = answer.result?.result?.value;
  if (typeof value !== 'number') throw new Error(`no paint time: ${JSON.stringify(answer)}`);
  return value;
}

// The page may still be replacing its first document when we attach: ask again then.
async function firstPaintTimeOnceLoaded(socketUrl) {
  for (let attempt = 1; ; attempt += 1) {
    try {
      return await firstPaintTime(socketUrl);
    } catch (error) {
      if (attempt === 20 || !String(error).includes('context was destroyed')) throw error;
      await sleep(20);
    }
  }
}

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

function pssMegabytes(pids) {
  let kilobytes = 0;
  for (const pid of pids) {
    try {
      const match = /^Pss:\s+(\d+) kB/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'));
      if (match) kilobytes += Number(match[1]);
    } catch {
      // a zombie or a process that has just gone
    }
  }
  return kilobytes / 1024;
}

async function stopTree(child) {
  const pids = processTree(child.pid);
  const exited = child.exitCode === null ? new Promise((resolve) => child.once('exit', resolve)) : null;
  for (const pid of pids) {
    try {
      process.kill(pid, 'SIGKILL');
    } catch {
      // already gone
    }
  }
  await exited;
}

async function measure(name, command, args, env, urlPrefix, port) {
  const spawnedAt = Date.now();
  const child = spawn(command, args, { env, stdio: 'ignore' });
  try {
    const paintedAt = await firstPaintTimeOnceLoaded(await devToolsPage(port, urlPrefix));
    await sleep(idleMs);
    const pids = processTree(child.pid);
    return { name, startupMs: paintedAt - spawnedAt, pssMb: pssMegabytes(pids), processes: pids.length };
  } finally {
    await stopTree(child);
  }
}

function baseEnvironment(display) {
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

async function measureHost(display) {
  const port = await freePort();
  const env = {
    ...baseEnvironment(display),
    QTWEBENGINE_REMOTE_DEBUGGING: String(port),
    QTWEBENGINE_CHROMIUM_FLAGS: '--disable-gpu',
    ...(asRoot ? { QTWEBENGINE_DISABLE_SANDBOX: '1' } : {}),
  };
  return measure('host', path.join(repo, 'build/host/zephro'), [], env, 'zephro-app://main/', port);
}

async function measureChromium(display, origin) {
  const port = await freePort();
  const env = baseEnvironment(display);
  const args = [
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
  ];
  return measure('chromium --app', 'chromium', args, env, origin, port);
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

const xvfb = await startXvfb();
const site = await serveInterface();
try {
  const results = { host: [], peer: [] };
  for (let run = 1; run <= runs; run += 1) {
    for (const [key, result] of [
      ['host', await measureHost(xvfb.display)],
      ['peer', await measureChromium(xvfb.display, site.origin)],
    ]) {
      results[key].push(result);
      console.log(
        `run ${run} ${result.name.padEnd(15)} start-up ${result.startupMs.toFixed(0).padStart(5)} ms` +
          `   PSS ${result.pssMb.toFixed(1).padStart(6)} MB over ${result.processes} processes`,
      );
    }
  }
  const summary = (key) => ({
    startup: median(results[key].map((r) => r.startupMs)),
    pss: median(results[key].map((r) => r.pssMb)),
  });
  const host = summary('host');
  const peer = summary('peer');
  console.log(`\nmedians over ${runs} runs (idle ${idleMs / 1000} s before the memory reading):`);
  console.log(`  host            start-up ${host.startup.toFixed(0)} ms   PSS ${host.pss.toFixed(1)} MB`);
  console.log(`  chromium --app  start-up ${peer.startup.toFixed(0)} ms   PSS ${peer.pss.toFixed(1)} MB`);
  const startupRatio = host.startup / peer.startup;
  const memoryRatio = host.pss / peer.pss;
  console.log(`  ratio host/peer start-up ${startupRatio.toFixed(2)} (target <= 0.80)` +
    `   memory ${memoryRatio.toFixed(2)} (target <= 0.60)`);
} finally {
  site.stop();
  xvfb.stop();
  rmSync(scratch, { recursive: true, force: true });
}
