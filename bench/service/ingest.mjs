// Ingest: a burst of 1000 chat messages from 8 room sockets at once, on one node with SQLite
// and one with PostgreSQL. A message counts as accepted when the service announces it on a
// reader's gateway (it is announced only once stored); delivery time is from its send to
// that announcement.
import {
  freePort,
  freshDataDir,
  identify,
  joinRoom,
  percentile,
  registerUsers,
  removeDir,
  sharedServer,
  startPostgres,
  startService,
  stopService,
} from './lib.mjs';

const senders = 8;
const messages = 1000;

async function burst(label, options) {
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
      const text = `burst #${i}`;
      sentAt.set(text, performance.now());
      rooms[i % senders].send(JSON.stringify({ type: 'ChatMessage', text }));
    }
    await done;
    const seconds = (performance.now() - started) / 1000;
    latencies.sort((a, b) => a - b);
    for (const socket of [reader, ...rooms]) socket.close();
    return {
      label,
      rate: Math.round(messages / seconds),
      p50: percentile(latencies, 50).toFixed(0),
      p99: percentile(latencies, 99).toFixed(0),
    };
  } finally {
    await stopService(service);
    await removeDir(dataDir);
  }
}

const postgres = startPostgres();
const results = [];
try {
  results.push(await burst('SQLite', {}));
  results.push(await burst('PostgreSQL', { database: postgres.newDatabase() }));
} finally {
  postgres.stop();
}
console.log(`${messages} messages from ${senders} sockets at once (target on SQLite: >= 2000 msg/s, delivery p99 < 50 ms)`);
console.log('engine     | accepted msg/s | delivery p50 ms | delivery p99 ms');
for (const r of results) {
  console.log(
    `${r.label.padEnd(10)} | ${String(r.rate).padStart(14)} | ${r.p50.padStart(15)} | ${r.p99.padStart(15)}`,
  );
}
