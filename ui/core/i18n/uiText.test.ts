import { TEXT_CATALOGUE, type UiTextKey } from './catalogue';
import { lookupText } from './uiText';

describe('lookupText', () => {
  const catalogue = { ru: { both: 'оба', ruOnly: 'только рус' }, en: { both: 'both' } };

  it.each([
    ['en', 'both', 'both'],
    ['ru', 'both', 'оба'],
    ['en', 'ruOnly', 'только рус'],
    ['en', 'nowhere', 'nowhere'],
    ['ru', 'nowhere', 'nowhere'],
  ] as const)('%s / %s gives %s', (language, key, expected) => {
    expect(lookupText(catalogue, language, key)).toBe(expected);
  });
});

describe('the catalogue', () => {
  it('has an English text for every key', () => {
    const keys = Object.keys(TEXT_CATALOGUE.ru) as UiTextKey[];
    expect(keys.filter((key) => !TEXT_CATALOGUE.en[key])).toEqual([]);
  });
});
