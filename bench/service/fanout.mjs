// Gateway fan-out: 200 clients in one server, chat sent on room sockets at a rising rate.
// Prints, per rate, the messages sent and gateway deliveries per second and the delivery
// latency (send on a room socket → ChatMessage on a member's gateway) at p50 and p99.
// Then `wrk` on GET /api/messages when wrk is installed.
import { readFileSync } from 'node:fs';
import {
  fanoutMeter,
  freePort,
  freshDataDir,
  identify,
  joinRoom,
  registerUsers,
  removeDir,
  runWrk,
  sharedServer,
  startService,
  stopService,
} from './lib.mjs';

const clients = 200;
const senders = 10;
const rates = [10, 20, 40, 80, 160];
const phaseMs = 5000;
const drainMs = 1500;
const target = { rate: 20, p99Ms: 50 };

const dataDir = await freshDataDir();
const service = await startService(await freePort(), dataDir);
try {
  const users = await registerUsers(service, clients, 'fan');
  const { channel } = await sharedServer(service, users);
  const gateways = [];
  for (let start = 0; start < clients; start += 50) {
    gateways.push(
      ...(await Promise.all(users.slice(start, start + 50).map((u) => identify(service, u.token)))),
    );
  }
  const rooms = await Promise.all(
    users.slice(0, senders).map((u) => joinRoom(service, u.token, channel)),
  );

  const runPhase = fanoutMeter(gateways, rooms, { phaseMs, drainMs });
  console.log(`${clients} gateway clients in one server, ${senders} room sockets sending`);
  console.log(
    'rate msg/s | sent msg/s | delivered/s | p50 ms | p99 ms | max ms | missing | service CPU ms/msg',
  );
  const results = [];
  for (const rate of rates) {
    const cpuBefore = cpuMs(service.child.pid);
    const row = await runPhase(rate);
    const cpuPerMessage = (cpuMs(service.child.pid) - cpuBefore) / Math.max(row.sent, 1);
    results.push(row);
    console.log(
      [
        String(rate).padStart(10),
        row.sentPerSecond.toFixed(1).padStart(10),
        row.deliveredPerSecond.toFixed(0).padStart(11),
        row.p50.toFixed(1).padStart(6),
        row.p99.toFixed(1).padStart(6),
        row.max.toFixed(1).padStart(6),
        String(row.missing).padStart(7),
        cpuPerMessage.toFixed(2).padStart(18),
      ].join(' | '),
    );
  }
  const atTarget = results.find((r) => r.rate === target.rate);
  console.log(
    `target ${clients} clients × ${target.rate} msg/s with p99 < ${target.p99Ms} ms: ` +
      `p99 ${atTarget.p99.toFixed(1)} ms — ${atTarget.p99 < target.p99Ms && atTarget.missing === 0 ? 'met' : 'NOT met'}`,
  );
  for (const socket of [...gateways, ...rooms]) socket.close();

  runWrk(
    'GET /api/messages (page of 50 with reactions)',
    `${service.url}/api/messages?room_id=${channel}`,
    users[0].token,
  );
} finally {
  await stopService(service);
  await removeDir(dataDir);
}

// User plus system CPU time of a process so far, in milliseconds.
function cpuMs(pid) {
  const fields = readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  const ticks = Number(fields[11]) + Number(fields[12]);
  return (ticks * 1000) / 100;
}
