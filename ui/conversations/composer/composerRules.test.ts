import { ME } from '../../app/testing/gatewayHarness';
import { channel, member } from '../../core/testing/records';
import { completeMention, mentionQueryOf, typingSignalDue } from './composerText';
import { suggestionsFor, type SuggestionSources } from './suggestions';

describe('mention query', () => {
  it.each([
    ['hi @an', { prefix: '@', text: 'an' }],
    ['go #g', { prefix: '#', text: 'g' }],
    ['a\t\n@Ан', { prefix: '@', text: 'Ан' }],
    ['hi @', null],
    ['hi @an ', null],
    ['mail a@b', null],
    ['', null],
  ])('of %j is %j', (text, query) => {
    expect(mentionQueryOf(text)).toEqual(query);
  });
});

describe('completing a mention', () => {
  it.each([
    ['hi @an', '@', 'Anna', 'hi @Anna '],
    ['a   b #g', '#', 'general', 'a b #general '],
    ['  \t@a', '@', 'Anna', '@Anna '],
  ] as const)('%j with %s%s gives %j', (text, prefix, name, completed) => {
    expect(completeMention(text, prefix, name)).toBe(completed);
  });
});

describe('typing signal', () => {
  const T = Date.UTC(2024, 0, 1);
  it.each([
    ['the first keystroke', 'h', 0, T, true],
    ['again 2500 ms later', 'he', T, T + 2_500, false],
    ['more than 2500 ms later', 'hel', T, T + 2_501, true],
    ['white space only', '   ', 0, T, false],
  ])('%s: %s', (_case, text, last, now, due) => {
    expect(typingSignalDue(text, last, now)).toBe(due);
  });
});

describe('suggestions', () => {
  const serverSources: SuggestionSources = {
    members: [
      member('m1', { name: 'Anna' }),
      member('m2', { name: 'Global', serverNick: 'DANA' }),
      member('m3', { name: 'Boris' }),
      ...['Ian', 'Jana', 'Ivana', 'Anatoly', 'Joanna'].map((name, i) => member(`x${i}`, { name })),
      member(ME.id, { name: ME.name, serverNick: 'Alan' }),
    ],
    channels: [channel('general'), channel('games'), channel('lounge', 'voice')],
    me: ME,
  };
  const names = (sources: SuggestionSources, prefix: '@' | '#', text: string) =>
    suggestionsFor({ prefix, text }, sources).map(({ name }) => name);

  it('offers members whose shown name contains the query in any case, at most 6', () => {
    expect(names(serverSources, '@', 'AN')).toEqual([
      'Anna',
      'DANA',
      'Ian',
      'Jana',
      'Ivana',
      'Anatoly',
    ]);
    expect(names(serverSources, '@', 'global')).toEqual([]);
  });

  it('offers the user once, by their server name when they are a member', () => {
    expect(names(serverSources, '@', 'al')).toEqual(['Alan']);
  });

  it('offers text and voice channels in their order', () => {
    expect(names(serverSources, '#', 'g')).toEqual(['general', 'games', 'lounge']);
  });

  it('in direct messages offers only the user for "@" and nothing for "#"', () => {
    const direct: SuggestionSources = { members: [], channels: [], me: ME };
    expect(names(direct, '@', 'a')).toEqual([ME.name]);
    expect(names(direct, '#', 'g')).toEqual([]);
  });
});
