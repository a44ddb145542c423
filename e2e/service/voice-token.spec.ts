// The access token a voice join gets when the service is set up with a LiveKit media server,
// checked by LiveKit's own server SDK with the same key and secret: the signature, the
// identity, the name, the metadata and a grant for exactly that room.
import { randomBytes } from 'node:crypto';

import { expect, test } from '@playwright/test';
import { TokenVerifier } from 'livekit-server-sdk';
import WebSocket from 'ws';

import { startService, type RunningService } from '../support/service';

const port = 3021;
const apiKey = 'APIzephroE2E';
const apiSecret = randomBytes(24).toString('base64url');
const mediaUrl = 'wss://media.zephro.test';

let service: RunningService;

test.beforeAll(async () => {
  service = await startService({
    port,
    extraArgs: ['--livekit-url', mediaUrl, '--livekit-key', apiKey],
    env: { ZEPHRO_LIVEKIT_SECRET: apiSecret },
  });
});

test.afterAll(async () => {
  await service?.stop();
});

async function call<T>(path: string, method: string, body: unknown, token?: string): Promise<T> {
  const reply = await fetch(`${service.url}${path}`, {
    method,
    headers: {
      'Content-Type': 'application/json',
      ...(token ? { Authorization: `Bearer ${token}` } : {}),
    },
    body: JSON.stringify(body),
  });
  expect(reply.status, `${method} ${path}`).toBe(200);
  return (await reply.json()) as T;
}

/** Identifies on a new socket, joins the room and answers the first frame of the given type. */
async function joinAndAwait(
  token: string,
  roomId: string,
  type: string,
): Promise<Record<string, string>> {
  const socket = new WebSocket(`ws://127.0.0.1:${port}/ws`);
  try {
    return await new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`no ${type}`)), 5000);
      socket.on('open', () => socket.send(JSON.stringify({ type: 'Identify', token })));
      socket.on('error', reject);
      socket.on('message', (data) => {
        const frame = JSON.parse(data.toString()) as Record<string, string>;
        if (frame.type === 'Identified') {
          socket.send(JSON.stringify({ type: 'JoinRoom', room_id: roomId }));
        } else if (frame.type === type) {
          clearTimeout(timer);
          resolve(frame);
        }
      });
    });
  } finally {
    socket.close();
  }
}

test('a voice join gets a token that the media server SDK accepts', async () => {
  const { token, user } = await call<{ token: string; user: { id: string } }>(
    '/api/register',
    'POST',
    { nickname: 'Алиса', email: 'alice@zephro.test', password: 'secret' },
  );
  await call(
    `/api/users/${user.id}`,
    'PATCH',
    { avatar: 'https://img.zephro.test/alice.png', avatar_frame: 'neon' },
    token,
  );
  const { server } = await call<{ server: { channels: { id: string; type: string }[] } }>(
    '/api/servers',
    'POST',
    { name: 'Клуб' },
    token,
  );
  const voice = server.channels.find((channel) => channel.type === 'voice')!.id;

  const answer = await joinAndAwait(token, voice, 'VoiceToken');
  expect(answer.url).toBe(mediaUrl);

  const claims = await new TokenVerifier(apiKey, apiSecret).verify(answer.token);
  expect(claims.sub).toBe(user.id);
  expect(claims.name).toBe('Алиса');
  expect(JSON.parse(claims.metadata ?? '')).toEqual({
    avatar: 'https://img.zephro.test/alice.png',
    frame: 'neon',
  });
  expect(claims.video).toMatchObject({
    room: voice,
    roomJoin: true,
    canPublish: true,
    canSubscribe: true,
  });
  expect(claims.video?.roomCreate).toBeFalsy();
  expect(claims.video?.roomAdmin).toBeFalsy();
  const lifetime = (claims.exp ?? 0) - (claims.nbf ?? 0);
  expect(lifetime).toBeGreaterThan(0);
  expect(lifetime).toBeLessThanOrEqual(15 * 60);

  // Another secret or another key does not verify it.
  await expect(new TokenVerifier(apiKey, `${apiSecret}x`).verify(answer.token)).rejects.toThrow();
  await expect(new TokenVerifier('APIother', apiSecret).verify(answer.token)).rejects.toThrow();

  // The secret never shows in the service's output.
  expect(service.output()).not.toContain(apiSecret);
});
