import { EMOJI_CATALOGUE } from './catalogue';

const codePoints = (text: string) =>
  [...text].map((char) => char.codePointAt(0)?.toString(16).toUpperCase());

const allEntries = EMOJI_CATALOGUE.flatMap((category) => category.emojis);

describe('emoji catalogue', () => {
  it('holds 288 entries in the eight categories, in order', () => {
    expect(EMOJI_CATALOGUE.map(({ id, name, emojis }) => [id, name, emojis.length])).toEqual([
      ['smileys', 'Смайлы', 74],
      ['gestures', 'Жесты', 21],
      ['hearts', 'Сердца', 33],
      ['symbols', 'Символы', 42],
      ['animals', 'Животные', 30],
      ['food', 'Еда', 31],
      ['activity', 'Активности', 28],
      ['objects', 'Объекты', 29],
    ]);
    expect(allEntries).toHaveLength(288);
  });

  it('never holds an emoji twice', () => {
    expect(new Set(allEntries.map((entry) => entry.e)).size).toBe(allEntries.length);
  });

  it('spells composed entries exactly and every other entry as one code point', () => {
    const composed = allEntries.filter((entry) => [...entry.e].length > 1);
    expect(composed.map((entry) => codePoints(entry.e))).toEqual([
      ['270C', 'FE0F'],
      ['2764', 'FE0F'],
      ['2763', 'FE0F'],
      ['2764', 'FE0F', '200D', '1F525'],
      ['1F5EF', 'FE0F'],
      ['203C', 'FE0F'],
      ['2049', 'FE0F'],
      ['1F579', 'FE0F'],
      ['265F', 'FE0F'],
      ['1F5A5', 'FE0F'],
      ['2328', 'FE0F'],
      ['1F5B1', 'FE0F'],
      ['270F', 'FE0F'],
      ['2702', 'FE0F'],
      ['1F5C2', 'FE0F'],
      ['2699', 'FE0F'],
      ['1F6E0', 'FE0F'],
    ]);
  });

  it('holds one to four lower-case words per entry, separated by single spaces', () => {
    const malformed = allEntries.filter((entry) => !/^[а-яёa-z]+( [а-яёa-z]+){0,3}$/.test(entry.n));
    expect(malformed).toEqual([]);
  });

  it.each([
    ['😀', 'улыбка радость смех'],
    ['😃', 'улыбка радость смех'],
    ['😄', 'улыбка радость смех'],
    ['😁', 'улыбка радость смех'],
    ['😆', 'смех ржач'],
    ['🤣', 'смех каток'],
    ['🤬', 'мат ругательства'],
    ['🎃', 'тыква хэллоуин'],
    ['👍', 'лайк класс палец вверх'],
    ['💅', 'маникюр пофиг'],
    ['\u2764\uFE0F', 'красное сердце любовь'],
    ['🔥', 'огонь хайп'],
    ['💤', 'сон zzz'],
    ['✅', 'галочка да готово'],
    ['🎮', 'геймпад игры'],
    ['📍', 'пин локация'],
    ['\u2699\uFE0F', 'шестерёнка настройки'],
    ['🔍', 'лупа поиск'],
  ])('gives %s the words "%s"', (emoji, words) => {
    expect(allEntries.find((entry) => entry.e === emoji)?.n).toBe(words);
  });
});
