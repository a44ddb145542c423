/** Direct-message room ids are "dm_" followed by the two user ids; others are channel ids. */
export function isDirectRoom(roomId: string): boolean {
  return roomId.startsWith('dm_');
}
