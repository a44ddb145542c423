// The texts the gateway shows in toasts when the service tells the user something.

const MINUTE_MS = 60000;

/** " «name»" after a server notice, or nothing when the service did not name the server. */
function serverPart(serverName: string): string {
  return serverName ? ` «${serverName}»` : '';
}

/** The Russian locale's default date and time, e.g. "15.01.2025, 14:03:07". */
function russianDateTime(time: number): string {
  return new Date(time).toLocaleString('ru-RU');
}

export function serverInviteText(fromName: string, serverName: string): string {
  return `${fromName} приглашает тебя на сервер «${serverName}»`;
}

export function inviteAcceptedText(toName: string): string {
  return `${toName} принял(а) приглашение на сервер`;
}

export function inviteDeclinedText(toName: string): string {
  return `${toName} отклонил(а) приглашение на сервер`;
}

export function kickedText(serverName: string): string {
  return `Вы были исключены с сервера${serverPart(serverName)}`;
}

/** `expiresAt` 0 (or less) is a ban for ever. */
export function bannedText(serverName: string, expiresAt: number): string {
  const until = expiresAt > 0 ? ` до ${russianDateTime(expiresAt)}` : ' навсегда';
  return `Вы забанены на сервере${serverPart(serverName)}${until}`;
}

/** The minutes left are rounded up, and at least 1 even when the end has passed. */
export function timedOutText(serverName: string, until: number, now: number): string {
  const minutes = Math.max(1, Math.ceil((until - now) / MINUTE_MS));
  return `Вы в тайм-ауте на сервере${serverPart(serverName)} — примерно ${minutes} мин.`;
}
