// @vitest-environment node
import { member } from '../testing/records';
import { memberDisplayName, memberNameColor } from './nameDisplay';

describe('name display rule', () => {
  it.each([
    ['nickname over name', { name: 'Ann', serverNick: 'Анечка' }, 'Анечка', undefined],
    ['name without nickname', { name: 'Ann' }, 'Ann', undefined],
    ['role colour over own colour', { roleColor: '#ff0000', nickColor: '#00ff00' }, 'x', '#ff0000'],
    ['own colour without role colour', { nickColor: '#00ff00' }, 'x', '#00ff00'],
    ['default colour without either', {}, 'x', undefined],
  ])('%s', (_case, fields, name, color) => {
    const record = member('x', fields);
    expect(memberDisplayName(record)).toBe(name);
    expect(memberNameColor(record)).toBe(color);
  });
});
