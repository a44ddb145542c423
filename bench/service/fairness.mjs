// Fairness under hostile clients: a normal client's sign-in and chat round trip (send on a
// room socket, see it on the gateway), alone and while another party floods the service
// from other loopback addresses with (a) 64 parallel wrong sign-ins for unknown e-mails,
// (b) 4 streams of 2 MB nested JSON bodies, (c) 1000 idle sockets. The service runs with its
// own limits, production Argon2id cost and 1024 descriptors. Target: p99 under a flood at
// most 3× its value alone, and every correct sign-in answered with a token. Each flood runs in
// a thread of its own, so the flooder's work never stalls the normal client's event loop
// (the two still share the machine's cores with the service, as they would on one host).
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import { isMainThread, parentPort, Worker, workerData } from 'node:worker_threads';
import {
  api,
  freePort,
  freshDataDir,
  identify,
  joinRoom,
  percentile,
  removeDir,
  sleep,
  startService,
  stopService,
} from './lib.mjs';

const phaseMs = 15_000;
const loginEveryMs = 500;
const messageEveryMs = 250; // within the per-user message rate
const serviceDescriptors = 1024;

// One request over a keep-alive agent bound to a source address; resolves with the status.
function request(agent, port, method, path, body, token) {
  return new Promise((resolve) => {
    const req = http.request(
      {
        host: '127.0.0.1',
        port,
        method,
        path,
        agent,
        headers: {
          'Content-Type': 'application/json',
          'Content-Length': Buffer.byteLength(body),
          ...(token ? { Authorization: `Bearer ${token}` } : {}),
        },
      },
      (res) => {
        res.resume();
        res.on('end', () => resolve(res.statusCode));
      },
    );
    req.on('error', () => resolve(0));
    req.end(body);
  });
}

const agentFrom = (localAddress, maxSockets) =>
  new http.Agent({ keepAlive: true, localAddress, maxSockets });

// `parallel` loops of requests from one source address, each sent as soon as the previous
// one is answered, until stopped.
function requestFlood(localAddress, parallel, send) {
  const agent = agentFrom(localAddress, parallel);
  let done = false;
  const running = Promise.all(
    Array.from({ length: parallel }, async (_, i) => {
      for (let n = 0; !done; n++) await send(agent, i, n);
    }),
  );
  return {
    stop: async () => {
      done = true;
      await running;
      agent.destroy();
    },
  };
}

const floods = {
  alone: () => ({ stop: async () => {} }),

  'wrong sign-ins ×64': (port) =>
    requestFlood('127.0.0.2', 64, (agent, i, n) =>
      request(
        agent,
        port,
        'POST',
        '/api/login',
        JSON.stringify({ email: `ghost${i}-${n}@bench.test`, password: 'wrong-password' }),
      ),
    ),

  '2 MB nested bodies ×4': (port) => {
    // Built once, as bytes: an attacker does not pay for encoding the same body every time,
    // so the flood is as fast as the service lets it be.
    const depth = 1_000_000;
    const body = Buffer.from('['.repeat(depth) + ']'.repeat(depth));
    return requestFlood('127.0.0.3', 4, (agent) => request(agent, port, 'POST', '/api/login', body));
  },

  'idle sockets ×1000': (port) => {
    const sockets = new Set();
    let done = false;
    let refused = 0;
    // Keeps 1000 connections that never send a byte; those the service closes are opened
    // again a second later, as a persistent attacker would.
    const open = () => {
      if (done) return;
      const socket = net.connect({ host: '127.0.0.1', port, localAddress: '127.0.0.4' });
      sockets.add(socket);
      socket.on('error', () => {});
      socket.on('close', () => {
        sockets.delete(socket);
        refused += 1;
        if (!done) setTimeout(open, 1000);
      });
    };
    for (let i = 0; i < 1000; i++) open();
    return {
      stop: async () => {
        done = true;
        for (const socket of sockets) socket.destroy();
        return `    (idle sockets closed by the service and reopened: ${refused})`;
      },
    };
  },
};

// Starts the named flood in a thread of its own; `stop` resolves with the flood's note, if any.
function startFlood(name, port) {
  if (name === 'alone') return { stop: async () => undefined };
  const worker = new Worker(new URL(import.meta.url), { workerData: { flood: name, port } });
  return {
    stop: () =>
      new Promise((resolve) => {
        worker.once('message', async (note) => {
          await worker.terminate();
          resolve(note);
        });
        worker.postMessage('stop');
      }),
  };
}

if (!isMainThread) {
  const flood = floods[workerData.flood](workerData.port);
  parentPort.once('message', async () => parentPort.postMessage(await flood.stop()));
}

async function measure(service, account, channel) {
  const agent = agentFrom('127.0.0.1', 4);
  const gateway = await identify(service, account.token);
  const room = await joinRoom(service, account.token, channel);
  const pending = new Map();
  const roundTrips = [];
  gateway.on('message', (data) => {
    const event = JSON.parse(data.toString());
    const sentAt = pending.get(event.text);
    if (event.type === 'ChatMessage' && sentAt !== undefined) {
      roundTrips.push(performance.now() - sentAt);
      pending.delete(event.text);
    }
  });
  const logins = [];
  let refusedLogins = 0;
  const started = performance.now();
  const elapsed = () => performance.now() - started;
  const signIns = (async () => {
    while (elapsed() < phaseMs) {
      const t0 = performance.now();
      const status = await request(
        agent,
        service.port,
        'POST',
        '/api/login',
        JSON.stringify({ email: account.email, password: account.password }),
      );
      if (status === 200) logins.push(performance.now() - t0);
      else refusedLogins += 1;
      await sleep(loginEveryMs);
    }
  })();
  const chat = (async () => {
    for (let n = 0; elapsed() < phaseMs; n++) {
      const text = `fair ${n} ${Math.random()}`;
      pending.set(text, performance.now());
      room.send(JSON.stringify({ type: 'ChatMessage', text }));
      await sleep(messageEveryMs);
    }
  })();
  await Promise.all([signIns, chat]);
  await sleep(1000);
  const lostMessages = pending.size;
  gateway.close();
  room.close();
  agent.destroy();
  const sorted = (values) => [...values].sort((a, b) => a - b);
  return {
    logins: sorted(logins),
    refusedLogins,
    roundTrips: sorted(roundTrips),
    lostMessages,
  };
}

if (isMainThread) {
  const dataDir = await freshDataDir();
  const port = await freePort();
  const service = await startService(port, dataDir, {
    realLimits: true,
    descriptorLimit: serviceDescriptors,
  });
  let missed = false;
  try {
    const account = { email: 'normal@bench.test', password: 'normal-password' };
    const registered = await api(service, 'POST', '/api/register', {
      nickname: 'normal',
      ...account,
    });
    account.token = registered.token;
    const { server } = await api(service, 'POST', '/api/servers', { name: 'fair' }, account.token);
    const channel = server.channels.find((c) => c.type === 'text').id;

    const ms = (v) => (Number.isNaN(v) ? '   n/a' : v.toFixed(1).padStart(6));
    console.log(
      `each phase ${phaseMs / 1000} s; service at ${serviceDescriptors} descriptors, Argon2id interactive`,
    );
    console.log(
      'flood                  | sign-in p50 | p99    | signed in | refused | round trip p50 | p99    | lost | p99 vs alone (sign-in, chat)',
    );
    let alone;
    for (const name of Object.keys(floods)) {
      const flood = startFlood(name, port);
      await sleep(name === 'alone' ? 0 : 1000); // let the flood build up
      const result = await measure(service, account, channel);
      const note = await flood.stop();
      const p = {
        loginP50: percentile(result.logins, 50),
        loginP99: percentile(result.logins, 99),
        chatP50: percentile(result.roundTrips, 50),
        chatP99: percentile(result.roundTrips, 99),
      };
      alone ??= p;
      const loginRatio = p.loginP99 / alone.loginP99;
      const chatRatio = p.chatP99 / alone.chatP99;
      const met = loginRatio <= 3 && chatRatio <= 3 && result.refusedLogins === 0 && result.lostMessages === 0;
      if (!met) missed = true;
      console.log(
        [
          name.padEnd(22),
          `${ms(p.loginP50)} ms `,
          `${ms(p.loginP99)}`,
          String(result.logins.length).padStart(9),
          String(result.refusedLogins).padStart(7),
          `${ms(p.chatP50)} ms    `,
          `${ms(p.chatP99)}`,
          String(result.lostMessages).padStart(4),
          `${loginRatio.toFixed(2)}×, ${chatRatio.toFixed(2)}× ${met ? 'target met' : 'TARGET MISSED'}`,
        ].join(' | '),
      );
      if (note) console.log(note);
      await sleep(2000); // the flood's connections close before the next phase
    }
    const health = await fetch(`${service.url}/api/health`).then((r) => r.status).catch(() => 0);
    console.log(`service still answering /api/health: ${health === 200 ? 'yes' : 'NO'}`);
    console.log(`load average: ${os.loadavg().map((v) => v.toFixed(2)).join(' ')}`);
  } finally {
    await stopService(service);
    await removeDir(dataDir);
  }
  console.log(missed ? 'fairness target missed in at least one phase' : 'fairness target met');
}
