// Gateway fan-out across nodes: 200 clients in one server on PostgreSQL (fsync on), first all
// on one node, then spread over two nodes of the same database (gateways and the 10 sending
// room sockets alternate between them), so that half the deliveries cross from the node that
// stored the message to the other through the database's notifications. Printed side by side
// per rate with the load average.
import { execFileSync } from 'node:child_process';
import {
  fanoutMeter,
  freePort,
  freshDataDir,
  identify,
  joinRoom,
  registerUsers,
  removeDir,
  sharedServer,
  startPostgres,
  startService,
  stopService,
} from './lib.mjs';

const clients = 200;
const senders = 10;
const rates = [10, 20, 40];
const target = { rate: 20, p99Ms: 50 };

const load = () => execFileSync('uptime', { encoding: 'utf8' }).match(/load average: (.*)/)[1].trim();

async function measure(nodeCount, database) {
  const nodes = [];
  const dataDirs = [];
  try {
    for (let n = 0; n < nodeCount; n++) {
      dataDirs.push(await freshDataDir());
      nodes.push(await startService(await freePort(), dataDirs[n], { database }));
    }
    const nodeOf = (i) => nodes[i % nodeCount];
    const users = await registerUsers(nodes[0], clients, `fan${nodeCount}-`);
    const { channel } = await sharedServer(nodes[0], users);
    const gateways = [];
    for (let start = 0; start < clients; start += 50) {
      const group = users.slice(start, start + 50);
      gateways.push(...(await Promise.all(group.map((u, i) => identify(nodeOf(start + i), u.token)))));
    }
    const rooms = await Promise.all(
      users.slice(0, senders).map((u, i) => joinRoom(nodeOf(i), u.token, channel)),
    );
    const runPhase = fanoutMeter(gateways, rooms);
    const rows = [];
    for (const rate of rates) {
      const before = load();
      rows.push({ ...(await runPhase(rate)), load: `${before} -> ${load()}` });
    }
    for (const socket of [...gateways, ...rooms]) socket.close();
    return rows;
  } finally {
    for (const node of nodes) await stopService(node);
    for (const dir of dataDirs) await removeDir(dir);
  }
}

const postgres = startPostgres();
const layouts = [];
try {
  for (const nodeCount of [1, 2]) {
    layouts.push({ label: nodeCount === 1 ? 'one node' : 'two nodes', rows: await measure(nodeCount, postgres.newDatabase()) });
  }
} finally {
  postgres.stop();
}
console.log(`${clients} gateway clients in one server on PostgreSQL, ${senders} room sockets sending`);
console.log('layout    | rate msg/s | delivered/s | p50 ms | p99 ms | max ms | missing | load average (before -> after)');
for (const { label, rows } of layouts) {
  for (const row of rows) {
    console.log(
      [
        label.padEnd(9),
        String(row.rate).padStart(10),
        row.deliveredPerSecond.toFixed(0).padStart(11),
        row.p50.toFixed(1).padStart(6),
        row.p99.toFixed(1).padStart(6),
        row.max.toFixed(1).padStart(6),
        String(row.missing).padStart(7),
        row.load,
      ].join(' | '),
    );
  }
}
const atTarget = layouts[1].rows.find((r) => r.rate === target.rate);
console.log(
  `target ${clients} clients over two nodes × ${target.rate} msg/s with p99 < ${target.p99Ms} ms: ` +
    `p99 ${atTarget.p99.toFixed(1)} ms — ${atTarget.p99 < target.p99Ms && atTarget.missing === 0 ? 'met' : 'NOT met'}`,
);
