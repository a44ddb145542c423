/**
 * The room two users share: "dm_" and their ids in ascending text order, joined with "_".
 * Either of the two builds the same id. Ids are compared as texts, so "u10" sorts before "u2".
 */
export function directRoomId(userId: string, otherUserId: string): string {
  const [first, second] = userId < otherUserId ? [userId, otherUserId] : [otherUserId, userId];
  return `dm_${first}_${second}`;
}

/** The other user of a direct-message room, seen from the signed-in user. */
export function peerOf(roomId: string, userId: string | undefined): string {
  const [, first = '', second = ''] = roomId.split('_');
  return first === userId ? second : first;
}
