// @vitest-environment node
import type { MemberRecord } from '../../core/store/records';
import { member } from '../../core/testing/records';
import { groupMembers, regroupMembers } from './memberGroups';
import { layOutMembers, relayOutMembers } from './memberListLayout';

const list = [
  member('u1', { name: 'Яна', role: 'member' }),
  member('u2', { name: 'Борис', role: 'moderator' }),
  member('u3', { name: 'Анна', role: 'member' }),
];
const groups = groupMembers(list);
const previous = { groups, layout: layOutMembers(groups) };
const changed = (id: string, fields: Partial<MemberRecord>) =>
  list.map((held) => (held.id === id ? { ...held, ...fields } : held));
const relaidOut = (reloaded: MemberRecord[]) =>
  relayOutMembers(previous, regroupMembers({ members: list, groups }, reloaded));

describe('the member list layout after a reload', () => {
  it('lays out headings and rows by place, with each group box around its lines', () => {
    expect(
      previous.layout.lines.map(({ key, groupIndex, offset }) => [key, groupIndex, offset]),
    ).toEqual([
      ['heading:moderator', 0, 0],
      ['u2', 0, 26],
      ['heading:member', 1, 0],
      ['u3', 1, 42],
      ['u1', 1, 86],
    ]);
    expect(previous.layout.boxes).toEqual([
      { groupIndex: 0, top: 12, height: 70 },
      { groupIndex: 1, top: 82, height: 130 },
    ]);
  });

  it('stays the same layout while every member keeps its place', () => {
    expect(relaidOut(changed('u3', { status: 'dnd' }))).toBe(previous.layout);
  });

  it('is the same layout for the same grouping, as when a server is shown again', () => {
    expect(layOutMembers(groups)).toBe(previous.layout);
  });

  it.each([
    ['a rename that moves a member', changed('u1', { name: 'Алла' })],
    ['a member who left', list.slice(1)],
    ['a new moderator', changed('u3', { role: 'moderator' })],
  ])('is laid out anew after %s', (_case, reloaded) => {
    const layout = relaidOut(reloaded);
    expect(layout).not.toBe(previous.layout);
    expect(layout).toEqual(layOutMembers(groupMembers(reloaded)));
  });
});
