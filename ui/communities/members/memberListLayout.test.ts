// @vitest-environment node
import { member } from '../../core/testing/records';
import { groupMembers } from './memberGroups';
import { layOutMembers } from './memberListLayout';

const list = [
  member('u1', { name: 'Яна', role: 'member' }),
  member('u2', { name: 'Борис', role: 'moderator' }),
  member('u3', { name: 'Анна', role: 'member' }),
];
const groups = groupMembers(list);
const layout = layOutMembers(groups);

describe('the member list layout', () => {
  it('lays out headings and rows by place, with each group box around its lines', () => {
    expect(layout.lines.map(({ key, groupIndex, offset }) => [key, groupIndex, offset])).toEqual([
      ['heading:moderator', 0, 0],
      ['u2', 0, 26],
      ['heading:member', 1, 0],
      ['u3', 1, 42],
      ['u1', 1, 86],
    ]);
    expect(layout.boxes).toEqual([
      { groupIndex: 0, top: 12, height: 70 },
      { groupIndex: 1, top: 82, height: 130 },
    ]);
  });

  it('is the same layout for the same grouping, as when a server is shown again', () => {
    expect(layOutMembers(groups)).toBe(layout);
  });
});
