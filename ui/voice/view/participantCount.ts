/** "N участник/участника/участников" by the count, as the header reads it. */
export function participantCountText(count: number): string {
  if (count === 1) return `${count} участник`;
  if (count >= 2 && count <= 4) return `${count} участника`;
  return `${count} участников`;
}

/** The label under another participant's tile for its connection state. */
export function connectionStateLabel(state: string | undefined): string {
  if (state === undefined || state === 'new' || state === 'connecting') return 'Подключение...';
  return state === 'connected' ? 'В канале' : 'Нет связи';
}
