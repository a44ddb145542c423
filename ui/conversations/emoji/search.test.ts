import { searchEmoji } from './search';

const flamingHeart = '\u2764\uFE0F\u200D\u{1F525}';

/** The search result as category names, each with its emoji joined by spaces. */
const found = (text: string) =>
  searchEmoji(text)?.map((category) => [category.name, category.emojis.map((e) => e.e).join(' ')]);

describe('searchEmoji', () => {
  it.each<[string, string, [string, string][]]>([
    ['a word inside other words', 'смех', [['Смайлы', '😀 😃 😄 😁 😆 😅 😂 🤣']]],
    ['the single match', 'zzz', [['Сердца', '💤']]],
    ['nothing', 'qwerty', []],
    [
      'matches in two categories, in catalogue order',
      'злость',
      [
        ['Смайлы', '😤 😡 😠'],
        ['Сердца', '💢'],
      ],
    ],
    ['a pasted emoji and the sequence built on it', '🔥', [['Сердца', `${flamingHeart} 🔥`]]],
    [
      'a word shared by an animal and an object',
      'мышь',
      [
        ['Животные', '🐭'],
        ['Объекты', '\u{1F5B1}\uFE0F'],
      ],
    ],
  ])('finds %s (%s)', (_case, query, expected) => {
    expect(found(query)).toEqual(expected);
  });

  it('trims and lowers the query, and matches no other forms of the word', () => {
    const result = searchEmoji('  СЕРДЦЕ  ');
    expect(result?.map((category) => category.name)).toEqual(['Сердца']);
    const hearts = result?.[0]?.emojis.map((entry) => entry.e) ?? [];
    expect(hearts).toHaveLength(18);
    expect(hearts).not.toContain('💕'); // "два сердца"
    expect(hearts).not.toContain('🫶'); // "сердечки руками"
  });

  it.each(['', '   '])('treats %j as no search', (text) => {
    expect(searchEmoji(text)).toBeNull();
  });
});
