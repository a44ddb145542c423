// @vitest-environment node
import { createActiveMembersSelector } from '../../core/members/activeMembers';
import type { MemberRecord } from '../../core/store/records';
import type { AppState } from '../../core/store/state';
import { member } from '../../core/testing/records';
import { groupMembers, GROUPING_FIELDS, orderMembers } from './memberGroups';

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

describe('the grouped list across a reload', () => {
  const shown = (members: MemberRecord[]) =>
    ({ activeServerId: 's1', serverMembers: { s1: members } }) as unknown as AppState;
  const changed = (id: string, fields: Partial<MemberRecord>) =>
    list.map((held) => (held.id === id ? { ...held, ...fields } : held));

  it.each<[string, MemberRecord[], boolean]>([
    ['a status change', changed('u4', { status: 'dnd', online: false }), true],
    [
      'a colour and a server nickname',
      changed('u4', { roleColor: '#ff0000', serverNick: 'Ник' }),
      true,
    ],
    ['a rename', changed('u1', { name: 'Аркадий' }), false],
    ['a rank change', changed('u4', { role: 'moderator' }), false],
    ['a member who left', list.slice(1), false],
    ['a member in place of another', [...list.slice(1), member('u7', { name: 'Вера' })], false],
    ['the same members in another order', [...list].reverse(), false],
  ])('after %s, keeps the grouped list: %s', (_case, reloaded, kept) => {
    const select = createActiveMembersSelector(GROUPING_FIELDS);
    expect(select(shown(list))).toBe(list);
    expect(select(shown(reloaded))).toBe(kept ? list : reloaded);
  });
});
