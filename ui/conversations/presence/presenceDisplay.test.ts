// @vitest-environment node
import { uiText } from '../../core/i18n/uiText';
import { ownStatusLine, profilePageStatusText, hoverCardStatusText } from './presenceDisplay';

describe('ownStatusLine', () => {
  const ru = (key: Parameters<typeof uiText>[1]) => uiText('ru', key);
  it.each([
    [
      'custom status wins over the game',
      { status: 'online', activity: 'CS2', customStatus: 'обед' },
      '«обед»',
    ],
    [
      'the game while online',
      { status: 'dnd', activity: 'CS2', customStatus: '' },
      '🎮 Играет в CS2',
    ],
    [
      'no game while offline',
      { status: 'offline', activity: 'CS2', customStatus: '' },
      'не в сети',
    ],
    ['the status alone', { status: 'dnd', activity: '', customStatus: '' }, 'не беспокоить'],
  ] as const)('%s', (_case, presence, line) => {
    expect(ownStatusLine(presence, ru)).toBe(line);
  });

  it('follows the language', () => {
    const presence = { status: 'online', activity: 'Rust', customStatus: '' } as const;
    expect(ownStatusLine(presence, (key) => uiText('en', key))).toBe('🎮 Playing Rust');
  });
});

describe('status texts of other users', () => {
  it.each([
    ['online', 'В сети', 'в сети'],
    ['dnd', 'Не беспокоить', 'не беспокоить'],
    ['offline', 'Не в сети', 'не в сети'],
    ['away', 'В сети', 'в сети'],
  ])('%s reads %j on the card and %j on the page', (status, card, page) => {
    expect(hoverCardStatusText(status)).toBe(card);
    expect(profilePageStatusText(status)).toBe(page);
  });
});
