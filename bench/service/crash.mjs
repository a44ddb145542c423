// Crash test: kill -9 the service during a burst of chat sends, restart it, and check that
// every message announced on the gateway before the crash is in the history and, on SQLite,
// that the database passes PRAGMA integrity_check. Runs on SQLite, then on PostgreSQL. Exits non-zero when either fails.
import { execFileSync } from 'node:child_process';
import {
  api,
  freePort,
  freshDataDir,
  identify,
  joinRoom,
  registerUsers,
  removeDir,
  serviceBinary,
  sharedServer,
  sleep,
  startPostgres,
  startService,
  stopService,
} from './lib.mjs';

const rounds = 5;
const burstMs = 3000;
const inFlight = 100;

let failed = false;
const postgres = startPostgres();
try {
  await crashRounds('SQLite', {});
  await crashRounds('PostgreSQL', { database: postgres.newDatabase() });
} finally {
  postgres.stop();
}

async function crashRounds(engine, options) {
  const dataDir = await freshDataDir();
  const port = await freePort();
  try {
    let service = await startService(port, dataDir, options);
    const [reader, writer] = await registerUsers(service, 2, 'crash');
    const { channel } = await sharedServer(service, [writer, reader]);

    console.log('engine     | round |  sent | announced | stored after restart | announced but lost | integrity');
    for (let round = 1; round <= rounds; round++) {
      const announced = new Set();
      const gateway = await identify(service, reader.token);
      gateway.on('message', (data) => {
        const event = JSON.parse(data.toString());
        if (event.type === 'ChatMessage') announced.add(event.id);
      });
      gateway.on('error', () => {});
      const room = await joinRoom(service, writer.token, channel);
      room.on('error', () => {});

      // Send as fast as the service stores them, keeping up to `inFlight` messages not yet
      // announced (a room socket may not queue more than 256 frames); kill -9 somewhere in
      // the middle of the burst.
      const killAt = 300 + Math.random() * (burstMs - 600);
      const started = performance.now();
      let sent = 0;
      let killed = false;
      while (performance.now() - started < burstMs && !killed) {
        while (sent - announced.size < inFlight && room.readyState === room.OPEN) {
          room.send(JSON.stringify({ type: 'ChatMessage', text: `round ${round} #${sent}` }));
          sent += 1;
        }
        await sleep(1);
        if (performance.now() - started >= killAt) {
          await stopService(service, 'SIGKILL');
          killed = true;
        }
      }
      // PostgreSQL checks its own pages; the service's check reads the SQLite file.
      const integrity = options.database ? 'n/a' : checkIntegrity(dataDir);

      service = await startService(port, dataDir, options);
      const stored = await storedIds(service, reader.token, channel);
      const lost = [...announced].filter((id) => !stored.has(id)).length;
      if (lost > 0 || (integrity !== 'ok' && integrity !== 'n/a')) failed = true;
      console.log(
        [engine.padEnd(10), round, sent, announced.size, stored.size, lost, integrity]
          .map((v) => String(v).padStart(5))
          .join(' | '),
      );
    }
    await stopService(service);
  } finally {
    await removeDir(dataDir);
  }
}
console.log(failed ? 'crash test FAILED' : 'crash test passed: nothing announced was lost');
process.exit(failed ? 1 : 0);

function checkIntegrity(dataDir) {
  try {
    return execFileSync(serviceBinary, ['--check-integrity', '--data', dataDir], {
      encoding: 'utf8',
      stdio: ['ignore', 'pipe', 'pipe'],
    }).trim();
  } catch (error) {
    return `failed: ${error.stderr}`.trim();
  }
}

// Every message id of the room, paging back through the whole history.
async function storedIds(service, token, roomId) {
  const ids = new Set();
  let before = '';
  for (;;) {
    const query = `room_id=${roomId}&limit=100${before ? `&before=${before}` : ''}`;
    const page = await api(service, 'GET', `/api/messages?${query}`, undefined, token);
    for (const message of page.messages) ids.add(message.id);
    if (!page.has_more || page.messages.length === 0) return ids;
    before = page.messages[0].id;
  }
}
