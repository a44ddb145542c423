// Ingest: a burst of 1000 chat messages from 8 room sockets, on one node with SQLite and one
// with PostgreSQL (fsync on), each with writes grouped into shared commits and with grouping
// off (--writes-per-commit 1, every message its own commit), run alternately. A message counts
// as accepted when the service announces it on a reader's gateway (it is announced only once
// stored); delivery time is from its send to that announcement.
//
// "at once" sends all 1000 in one go, so its delivery times are mostly the wait in line behind
// the messages sent before (the last one waits for the whole burst). "paced" sends the same
// 1000 spread evenly at 500 msg/s, which shows the delivery time of a message that finds the
// service not already behind, and at 2000 msg/s, the throughput the target asks for.
import {
  freePort,
  freshDataDir,
  identify,
  joinRoom,
  percentile,
  registerUsers,
  removeDir,
  sharedServer,
  sleep,
  startPostgres,
  startService,
  stopService,
} from './lib.mjs';
import { execFileSync } from 'node:child_process';

const senders = 8;
const messages = 1000;
const pacedRates = [500, 2000];

async function burst(options, pacedRate) {
  const dataDir = await freshDataDir();
  const service = await startService(await freePort(), dataDir, options);
  try {
    const users = await registerUsers(service, senders + 1, 'ingest');
    const { channel } = await sharedServer(service, users);
    const reader = await identify(service, users[0].token);
    const rooms = await Promise.all(users.slice(1).map((u) => joinRoom(service, u.token, channel)));

    const sentAt = new Map();
    const latencies = [];
    const done = new Promise((resolve) => {
      reader.on('message', (data) => {
        const event = JSON.parse(data.toString());
        if (event.type !== 'ChatMessage' || !sentAt.has(event.text)) return;
        latencies.push(performance.now() - sentAt.get(event.text));
        if (latencies.length === messages) resolve();
      });
    });
    const started = performance.now();
    for (let i = 0; i < messages; i++) {
      if (pacedRate) {
        const due = started + (i * 1000) / pacedRate;
        if (due - performance.now() > 1) await sleep(due - performance.now());
      }
      const text = `burst #${i}`;
      sentAt.set(text, performance.now());
      rooms[i % senders].send(JSON.stringify({ type: 'ChatMessage', text }));
    }
    await done;
    const seconds = (performance.now() - started) / 1000;
    latencies.sort((a, b) => a - b);
    for (const socket of [reader, ...rooms]) socket.close();
    return {
      rate: Math.round(messages / seconds),
      p50: percentile(latencies, 50).toFixed(0),
      p99: percentile(latencies, 99).toFixed(0),
    };
  } finally {
    await stopService(service);
    await removeDir(dataDir);
  }
}

const load = () => execFileSync('uptime', { encoding: 'utf8' }).match(/load average: (.*)/)[1].trim();
const postgres = startPostgres();
const rows = [];
try {
  for (const [engine, database] of [
    ['SQLite', () => undefined],
    ['PostgreSQL', () => postgres.newDatabase()],
  ]) {
    for (const pacedRate of [0, ...pacedRates]) {
      for (const [mode, args] of [
        ['grouped', []],
        ['one each', ['--writes-per-commit', '1']],
      ]) {
        const before = load();
        const result = await burst({ database: database(), args }, pacedRate);
        rows.push({ engine, send: pacedRate ? `paced ${pacedRate}/s` : 'at once', mode, ...result, load: `${before} -> ${load()}` });
      }
    }
  }
} finally {
  postgres.stop();
}
console.log(
  `${messages} messages from ${senders} sockets (target on SQLite, at once: >= 2000 msg/s, delivery p99 < 50 ms)`,
);
console.log('engine     | send          | commits  | accepted msg/s | delivery p50 ms | delivery p99 ms | load average (before -> after)');
for (const r of rows) {
  console.log(
    `${r.engine.padEnd(10)} | ${r.send.padEnd(13)} | ${r.mode.padEnd(8)} | ${String(r.rate).padStart(14)} | ${r.p50.padStart(15)} | ${r.p99.padStart(15)} | ${r.load}`,
  );
}
