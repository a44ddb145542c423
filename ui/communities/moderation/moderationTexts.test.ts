// @vitest-environment node
import { banTerm, logLine, moderationDate } from './moderationTexts';

describe('moderation texts', () => {
  it.each([
    [{ actor_name: 'Olga', action: 'kick', target_name: 'Cid' }, 'Olga выгнал участника «Cid»'],
    [
      { actor_name: 'Olga', action: 'role', target_name: 'Bo', detail: 'moderator' },
      'Olga изменил роль участника «Bo» moderator',
    ],
    [{ actor_name: 'Olga', action: 'server_rename' }, 'Olga переименовал сервер'],
    [{ actor_name: 'Olga', action: 'ban', target_name: 'Cid' }, 'Olga ban «Cid»'],
  ])('log line %#', (entry, line) => {
    expect(logLine(entry)).toBe(line);
  });

  it.each([
    [{}, 'навсегда'],
    [{ expires_at: 0, reason: 'спам' }, 'Причина: спам · навсегда'],
    [
      { expires_at: Date.UTC(2026, 0, 2, 3, 4, 5) },
      `до ${moderationDate(Date.UTC(2026, 0, 2, 3, 4, 5))}`,
    ],
  ])('ban term %#', (ban, text) => {
    expect(banTerm(ban)).toBe(text);
  });

  it('writes dates as day.month.year, hours:minutes:seconds', () => {
    expect(moderationDate(new Date(2026, 0, 2, 3, 4, 5).getTime())).toBe('02.01.2026, 03:04:05');
  });
});
