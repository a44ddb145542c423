// Shared by the service benchmarks: starting zephro-service on a free loopback port with a
// fresh data directory, HTTP helpers and WebSocket clients (the `ws` package of e2e/).
import { execFileSync, spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { mkdtemp, rm } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const require = createRequire(new URL('../../e2e/package.json', import.meta.url));
export const WebSocket = require('ws');

export const serviceBinary = fileURLToPath(
  new URL('../../build/service/zephro-service', import.meta.url),
);

export async function freePort() {
  return new Promise((resolve) => {
    const server = createServer();
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

export async function freshDataDir() {
  return mkdtemp(path.join(tmpdir(), 'zephro-bench-'));
}

export const removeDir = (dir) => rm(dir, { recursive: true, force: true });

// Registration hashes at the test cost, and the limits meant for many people behind many
// addresses are lifted (every simulated client here is one loopback address and sends far
// faster than a person): these benchmarks measure messaging, not Argon2id or throttling.
// `options.realLimits` keeps the service's own limits and hashing cost.
export async function startService(port, dataDir, options = {}) {
  const args = ['--listen', `127.0.0.1:${port}`, '--data', dataDir];
  // `options.database`: a postgresql:// URL to keep the data in instead of the data directory.
  if (options.database) args.push('--database', options.database);
  if (!options.realLimits) {
    args.push('--password-hash-cost', 'test');
    args.push('--max-connections-per-address', '100000');
    args.push('--registrations-per-hour', '100000000');
    args.push('--messages-per-second', '1000000');
  }
  // `options.args`: further command-line options (e.g. `--writes-per-commit 1`).
  args.push(...(options.args ?? []));
  // `options.descriptorLimit` runs the service under that descriptor limit (ulimit -n).
  const child = options.descriptorLimit
    ? spawn('bash', ['-c', `ulimit -n ${options.descriptorLimit} && exec "$0" "$@"`, serviceBinary, ...args], {
        stdio: ['ignore', 'ignore', 'inherit'],
      })
    : spawn(serviceBinary, args, { stdio: ['ignore', 'ignore', 'inherit'] });
  const exited = new Promise((resolve) => child.once('exit', resolve));
  const url = `http://127.0.0.1:${port}`;
  for (let i = 0; i < 200; i++) {
    try {
      if ((await fetch(`${url}/api/health`)).ok) return { child, exited, url, port };
    } catch {
      // not listening yet
    }
    await sleep(50);
  }
  child.kill('SIGKILL');
  throw new Error('zephro-service did not start');
}

export async function stopService(service, signal = 'SIGTERM') {
  service.child.kill(signal);
  await service.exited;
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export async function api(service, method, apiPath, body, token) {
  const reply = await fetch(`${service.url}${apiPath}`, {
    method,
    headers: {
      'Content-Type': 'application/json',
      ...(token ? { Authorization: `Bearer ${token}` } : {}),
    },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const json = await reply.json().catch(() => ({}));
  if (!reply.ok) throw new Error(`${method} ${apiPath}: ${reply.status} ${json.error ?? ''}`);
  return json;
}

// Registers `count` users, `batch` at a time.
export async function registerUsers(service, count, prefix, batch = 20) {
  const users = [];
  for (let start = 0; start < count; start += batch) {
    const group = [];
    for (let i = start; i < Math.min(count, start + batch); i++) {
      group.push(
        api(service, 'POST', '/api/register', {
          nickname: `${prefix}${i}`,
          email: `${prefix}${i}@bench.test`,
          password: 'bench-password',
        }).then((reply) => ({ id: reply.user.id, token: reply.token })),
      );
    }
    users.push(...(await Promise.all(group)));
  }
  return users;
}

// A server of the first user that every other user has joined; its text channel id.
export async function sharedServer(service, users) {
  const [owner, ...others] = users;
  const { server } = await api(service, 'POST', '/api/servers', { name: 'bench' }, owner.token);
  const { link } = await api(
    service,
    'POST',
    `/api/servers/${server.id}/invite-link`,
    {},
    owner.token,
  );
  for (let start = 0; start < others.length; start += 20) {
    await Promise.all(
      others
        .slice(start, start + 20)
        .map((user) => api(service, 'POST', '/api/join-link', { code: link }, user.token)),
    );
  }
  return { server, channel: server.channels.find((c) => c.type === 'text').id };
}

// An identified socket; resolves once "Identified" arrived.
export function identify(service, token) {
  return new Promise((resolve, reject) => {
    const socket = new WebSocket(`ws://127.0.0.1:${service.port}/ws`);
    socket.once('error', reject);
    socket.once('open', () => socket.send(JSON.stringify({ type: 'Identify', token })));
    const onMessage = (data) => {
      if (JSON.parse(data.toString()).type === 'Identified') {
        socket.off('message', onMessage);
        resolve(socket);
      }
    };
    socket.on('message', onMessage);
  });
}

// A room socket joined to the room; resolves once "RoomUsers" arrived.
export async function joinRoom(service, token, roomId) {
  const socket = await identify(service, token);
  await new Promise((resolve) => {
    const onMessage = (data) => {
      if (JSON.parse(data.toString()).type === 'RoomUsers') {
        socket.off('message', onMessage);
        resolve();
      }
    };
    socket.on('message', onMessage);
    socket.send(JSON.stringify({ type: 'JoinRoom', room_id: roomId }));
  });
  return socket;
}

// Measures chat fan-out: `runPhase(rate)` sends `rate` messages a second for `phaseMs` over the
// room sockets in turn, waits `drainMs`, and answers what the gateways got of that phase: sent
// and delivered per second, delivery latency (send → ChatMessage on a gateway) at p50, p99 and
// max, and the deliveries missing.
export function fanoutMeter(gateways, rooms, { phaseMs = 5000, drainMs = 1500 } = {}) {
  let phase = null; // { rate, latencies, deliveries }
  for (const socket of gateways) {
    socket.on('message', (data) => {
      const text = data.toString();
      if (!text.includes('"ChatMessage"')) return;
      const event = JSON.parse(text);
      const [tag, sentAt] = event.text.split('|');
      if (!phase || tag !== String(phase.rate)) return;
      phase.deliveries += 1;
      phase.latencies.push(performance.now() - Number(sentAt));
    });
  }
  return async function runPhase(rate) {
    phase = { rate, latencies: [], deliveries: 0 };
    let sent = 0;
    const started = performance.now();
    while (performance.now() - started < phaseMs) {
      const due = Math.floor(((performance.now() - started) / 1000) * rate);
      while (sent < due) {
        rooms[sent % rooms.length].send(
          JSON.stringify({ type: 'ChatMessage', text: `${rate}|${performance.now()}` }),
        );
        sent += 1;
      }
      await sleep(2);
    }
    const elapsed = (performance.now() - started) / 1000;
    await sleep(drainMs);
    const sorted = phase.latencies.sort((a, b) => a - b);
    return {
      rate,
      sent,
      sentPerSecond: sent / elapsed,
      deliveredPerSecond: phase.deliveries / elapsed,
      p50: percentile(sorted, 50),
      p99: percentile(sorted, 99),
      max: sorted[sorted.length - 1] ?? NaN,
      missing: sent * gateways.length - phase.deliveries,
    };
  };
}

export function percentile(sorted, p) {
  if (sorted.length === 0) return NaN;
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
}

// `wrk` on one authenticated GET for 5 s, when wrk is installed; prints its figures.
export function runWrk(label, url, token) {
  let output;
  try {
    output = execFileSync(
      'wrk',
      ['-t2', '-c32', '-d5s', '--latency', '-H', `Authorization: Bearer ${token}`, url],
      { encoding: 'utf8' },
    );
  } catch (error) {
    console.log(`wrk not run (${error.code === 'ENOENT' ? 'not installed' : error.message})`);
    return;
  }
  const requests = output.match(/Requests\/sec:\s+([\d.]+)/)?.[1];
  const p50 = output.match(/50%\s+([\d.]+\w+)/)?.[1];
  const p99 = output.match(/99%\s+([\d.]+\w+)/)?.[1];
  const errors = output.match(/Non-2xx or 3xx responses: (\d+)/)?.[1] ?? '0';
  console.log(
    `wrk ${label}, 2 threads, 32 connections, 5 s: ` +
      `${requests} requests/s, latency p50 ${p50}, p99 ${p99}, non-2xx ${errors}`,
  );
}

// A throw-away PostgreSQL cluster with durable commits (fsync on), as a deployment runs it;
// `stop()` removes it.
export function startPostgres() {
  const script = fileURLToPath(new URL('../../service/tests/support/postgres-cluster', import.meta.url));
  const urlFile = path.join(tmpdir(), `zephro-bench-postgres-${process.pid}.url`);
  execFileSync(script, ['start', urlFile, '--durable'], { stdio: 'inherit' });
  const url = readFileSync(urlFile, 'utf8').split('\n')[0];
  let databases = 0;
  return {
    // A fresh database of the cluster for one service run.
    newDatabase() {
      const name = `bench${++databases}`;
      execFileSync('psql', [url, '-q', '-c', `CREATE DATABASE ${name}`]);
      return url.replace(/\/postgres$/, `/${name}`);
    },
    stop: () => execFileSync(script, ['stop', urlFile], { stdio: 'inherit' }),
  };
}
