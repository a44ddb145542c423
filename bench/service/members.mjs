// The member list of a large server, which every client of the server reloads every 30 s and
// after each change: 1000 members holding custom roles, timed as one request at a time (p50
// and p99 of 50) and under load with wrk; also the reply's size.
import {
  api,
  freePort,
  freshDataDir,
  percentile,
  registerUsers,
  removeDir,
  runWrk,
  sharedServer,
  startService,
  stopService,
} from './lib.mjs';

const members = 1000;
const roles = 10;
const samples = 50;

const dataDir = await freshDataDir();
const service = await startService(await freePort(), dataDir);
try {
  const users = await registerUsers(service, members, 'member');
  const { server } = await sharedServer(service, users);
  const owner = users[0];
  const roleIds = [];
  for (let i = 0; i < roles; i++) {
    const color = `#${(i * 1234567).toString(16).padStart(6, '0').slice(-6)}`;
    const { role } = await api(
      service,
      'POST',
      `/api/servers/${server.id}/roles`,
      { name: `Роль ${i}`, color },
      owner.token,
    );
    roleIds.push(role.id);
  }
  const others = users.slice(1);
  for (let start = 0; start < others.length; start += 20) {
    await Promise.all(
      others
        .slice(start, start + 20)
        .map((user, i) =>
          api(
            service,
            'POST',
            `/api/servers/${server.id}/members/${user.id}/roles`,
            { role_ids: [roleIds[(start + i) % roles], roleIds[(start + i + 3) % roles]] },
            owner.token,
          ),
        ),
    );
  }

  const url = `${service.url}/api/servers/${server.id}/members`;
  const times = [];
  let bytes = 0;
  for (let i = 0; i < samples; i++) {
    const started = performance.now();
    const reply = await fetch(url, { headers: { Authorization: `Bearer ${owner.token}` } });
    const body = await reply.text();
    times.push(performance.now() - started);
    bytes = body.length;
  }
  times.sort((a, b) => a - b);
  console.log(
    `GET members of a server of ${members} members with ${roles} roles: ` +
      `p50 ${percentile(times, 50).toFixed(1)} ms, p99 ${percentile(times, 99).toFixed(1)} ms, ` +
      `${(bytes / 1024).toFixed(0)} KiB`,
  );
  runWrk(`GET members (${members} members)`, url, owner.token);
} finally {
  await stopService(service);
  await removeDir(dataDir);
}
