// @vitest-environment node
import { pickerStart } from './roleColors';
import { toggledRoleIds } from './RoleEntries';

describe('role ids sent for a member', () => {
  it.each([
    ['ticking a second role sends both', ['r1'], 'r2', ['r1', 'r2']],
    ['unticking the first sends the second', ['r1', 'r2'], 'r1', ['r2']],
    ['unticking the last sends an empty list', ['r2'], 'r2', []],
  ])('%s', (_case, held, chosen, sent) => {
    expect(toggledRoleIds(held, chosen)).toEqual(sent);
  });
});

describe('colour picker start', () => {
  it.each([
    ['#ED4245', '#ED4245'],
    ['red', '#5865F2'],
    ['', '#5865F2'],
    ['#12345', '#5865F2'],
  ])('%s starts at %s', (stored, start) => {
    expect(pickerStart(stored)).toBe(start);
  });
});
