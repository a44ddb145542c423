import { describe, expect, it } from 'vitest';
import { formatMessageTime } from './messageLayout';

describe('formatMessageTime', () => {
  const russianClock = new Intl.DateTimeFormat('ru-RU', {
    hour: '2-digit',
    minute: '2-digit',
    hour12: false,
  });

  it.each([
    ['midnight', new Date(2026, 0, 1, 0, 0), '00:00'],
    ['a morning minute', new Date(2026, 5, 15, 9, 5), '09:05'],
    ['noon', new Date(2026, 5, 15, 12, 0, 59), '12:00'],
    ['the last minute of the day', new Date(2026, 11, 31, 23, 59, 59, 999), '23:59'],
  ])('shows %s in local time as the Russian clock does', (_, time, shown) => {
    expect(formatMessageTime(time.getTime())).toBe(shown);
    expect(formatMessageTime(time.getTime())).toBe(russianClock.format(time));
  });

  it.each([Number.NaN, Number.POSITIVE_INFINITY, 8.64e15 + 1])(
    'shows nothing for %s',
    (timestamp) => {
      expect(formatMessageTime(timestamp)).toBe('');
    },
  );
});
