const LOG_ACTIONS: Readonly<Record<string, string>> = {
  server_rename: 'переименовал сервер',
  channel_create: 'создал канал',
  channel_rename: 'переименовал канал',
  channel_delete: 'удалил канал',
  role: 'изменил роль участника',
  kick: 'выгнал участника',
};

/** A date of the bans and log tabs: day.month.year, hours:minutes:seconds, local time. */
export function moderationDate(time: number): string {
  return new Date(time).toLocaleString('ru-RU');
}

/** One log line: who, what (an action not in the table by its code), on whom, and details. */
export function logLine(entry: {
  actor_name?: string;
  action?: string;
  target_name?: string;
  detail?: string;
}): string {
  const action = entry.action ?? '';
  let line = `${entry.actor_name ?? ''} ${Object.hasOwn(LOG_ACTIONS, action) ? LOG_ACTIONS[action] : action}`;
  if (entry.target_name) line += ` «${entry.target_name}»`;
  if (entry.detail) line += ` ${entry.detail}`;
  return line;
}

/** Why and how long a ban lasts, as the bans tab shows it. */
export function banTerm(ban: { reason?: string; expires_at?: number }): string {
  const reason = ban.reason ? `Причина: ${ban.reason} · ` : '';
  const expiry = ban.expires_at ?? 0;
  return reason + (expiry > 0 ? `до ${moderationDate(expiry)}` : 'навсегда');
}
