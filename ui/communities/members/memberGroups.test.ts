// @vitest-environment node
import type { MemberRecord } from '../../core/store/records';
import { member } from '../../core/testing/records';
import { groupMembers, orderMembers, regroupMembers } from './memberGroups';

const list = [
  member('u1', { name: 'Яна', role: 'member' }),
  member('u2', { name: 'Борис', role: 'moderator' }),
  member('u3', { name: 'Олег' }), // a rank the client does not know
  member('u4', { name: 'Анна', role: 'member' }),
  member('u5', { name: 'Ёж', role: 'owner' }),
  member('u6', { name: 'алла', role: 'moderator' }),
];

describe('member list order and groups', () => {
  it('orders by rank, then by global name in locale order, an unknown rank last', () => {
    expect(orderMembers(list).map(({ id }) => id)).toEqual(['u5', 'u6', 'u2', 'u4', 'u1', 'u3']);
  });

  it('heads each non-empty group with its count and leaves an unknown rank out', () => {
    expect(
      groupMembers(list).map(({ heading, members }) => [heading, members.map(({ id }) => id)]),
    ).toEqual([
      ['Владелец — 1', ['u5']],
      ['Модераторы — 2', ['u6', 'u2']],
      ['Участники — 2', ['u4', 'u1']],
    ]);
    expect(groupMembers([member('m', { role: 'member' })]).map(({ heading }) => heading)).toEqual([
      'Участники — 1',
    ]);
  });

  it('sorts by the global name, not the server nickname', () => {
    const ordered = orderMembers([
      member('a', { name: 'Б', serverNick: 'А', role: 'member' }),
      member('b', { name: 'А', serverNick: 'Я', role: 'member' }),
    ]);
    expect(ordered.map(({ id }) => id)).toEqual(['b', 'a']);
  });
});

describe('regrouping a reloaded member list', () => {
  const previous = { members: list, groups: groupMembers(list) };
  const changed = (id: string, fields: Partial<MemberRecord>) =>
    list.map((held) => (held.id === id ? { ...held, ...fields } : held));

  it('keeps the order when only a status changed, and every untouched group as it was', () => {
    const reloaded = changed('u4', { status: 'dnd' });
    const groups = regroupMembers(previous, reloaded);
    expect(groups).toEqual(groupMembers(reloaded));
    expect(groups[0]).toBe(previous.groups[0]);
    expect(groups[1]).toBe(previous.groups[1]);
    expect(groups[2]).not.toBe(previous.groups[2]);

    // And again from that grouping, which knows where everyone stands.
    const again = changed('u1', { status: 'dnd' });
    expect(regroupMembers({ members: reloaded, groups }, again)).toEqual(groupMembers(again));
  });

  it.each([
    ['a rename', changed('u1', { name: 'Аркадий' })],
    ['a rank change', changed('u4', { role: 'moderator' })],
    ['a member who left', list.slice(1)],
    ['a member in place of another', [...list.slice(1), member('u7', { name: 'Вера' })]],
    ['the same members in another order', [...list].reverse()],
  ])('sorts again after %s', (_case, reloaded) => {
    expect(regroupMembers(previous, reloaded)).toEqual(groupMembers(reloaded));
  });
});
