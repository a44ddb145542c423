// @vitest-environment node
import type { WireMember } from '../../core/service/api/wire';
import { createMemberReplyDiff, type MemberReplyChange } from './memberReplyDiff';

const body = (members: WireMember[] | string) =>
  new TextEncoder().encode(typeof members === 'string' ? members : JSON.stringify({ members }))
    .buffer;

const al: WireMember = { id: 'u1', nickname: 'Al', role: 'owner', status: 'online' };
const bo: WireMember = { id: 'u2', nickname: 'Bo', roles: [{ id: 'r1', name: 'VIP' }] };
/** The change in short: the members sent, a changed one with its place ("1=u2"). */
const summary = (change: MemberReplyChange) => {
  if (change.kind === 'same') return 'same';
  const sent =
    change.kind === 'list'
      ? change.members.map(({ id }) => id)
      : change.changed.map(({ index, member }) => `${index}=${member.id}`);
  return `${change.kind}: ${sent.join(',')}`;
};

describe('a members reply read against the previous one', () => {
  it.each<[string, WireMember[] | string, boolean, string]>([
    ['the same bytes', [al, bo], true, 'same'],
    ['the same members written otherwise', [{ ...al, activity: '' }, bo], true, 'same'],
    ['one member with a new status', [al, { ...bo, status: 'dnd' }], true, 'members: 1=u2'],
    [
      'one member with a renamed role',
      [al, { ...bo, roles: [{ id: 'r1', name: 'V' }] }],
      true,
      'members: 1=u2',
    ],
    ['a member who joined', [al, bo, { id: 'u3' }], true, 'list: u1,u2,u3'],
    ['the members in another order', [bo, al], true, 'list: u2,u1'],
    ['the same bytes when the shown list came from elsewhere', [al, bo], false, 'list: u1,u2'],
    ['a garbled reply', '{"members": [', true, 'list: '],
  ])('%s', (_case, next, follows, expected) => {
    const read = createMemberReplyDiff();
    read({ serverId: 's1', body: body([al, bo]), follows: false });

    expect(summary(read({ serverId: 's1', body: body(next), follows }))).toBe(expected);
  });

  it('keeps each server apart and maps the records it sends', () => {
    const read = createMemberReplyDiff();
    read({ serverId: 's1', body: body([al]), follows: false });

    const other = read({ serverId: 's2', body: body([al]), follows: true });
    const changed = read({ serverId: 's1', body: body([{ ...al, status: 'dnd' }]), follows: true });

    expect(other).toMatchObject({ kind: 'list', members: [{ id: 'u1', name: 'Al' }] });
    expect(changed).toMatchObject({
      kind: 'members',
      changed: [{ index: 0, member: { id: 'u1', status: 'dnd' } }],
    });
  });
});
