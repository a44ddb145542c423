import { describe, expect, it } from 'vitest';
import { directRoomId, peerOf } from './directRooms';

describe('direct-message room ids', () => {
  it.each([
    ['u2', 'u10', 'dm_u10_u2'],
    ['u10', 'u2', 'dm_u10_u2'],
    ['b7', 'a3', 'dm_a3_b7'],
    ['a3', 'b7', 'dm_a3_b7'],
  ])('%s with %s shares %s', (me, other, room) => {
    expect(directRoomId(me, other)).toBe(room);
  });

  it.each([
    ['dm_u10_u2', 'u2', 'u10'],
    ['dm_u10_u2', 'u10', 'u2'],
    ['dm_a3_b7', undefined, 'a3'],
  ])('the peer in %s seen by %s is %s', (room, me, peer) => {
    expect(peerOf(room, me)).toBe(peer);
  });
});
