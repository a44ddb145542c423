import { describe, expect, it } from 'vitest';
import type { MemberRecord } from '../../core/store/records';
import type { AppState } from '../../core/store/state';
import { member } from '../../core/testing/records';
import { createChatMembersSelector } from './chatLookups';

const shown = (members: MemberRecord[]) =>
  ({ activeServerId: 's1', serverMembers: { s1: members } }) as unknown as AppState;

describe('the chat members selector', () => {
  const [owner, second, third] = [member('u1', { role: 'owner' }), member('u2'), member('u3')];
  const before = [owner, second, third];
  const changeSecond = (fields: Partial<MemberRecord>) =>
    before.map((record, i) => (i === 1 ? { ...record, ...fields } : record));

  it.each<[string, MemberRecord[], boolean]>([
    ['a status change', changeSecond({ status: 'dnd', online: false }), true],
    ['an activity and custom status', changeSecond({ activity: 'CS2', customStatus: 'afk' }), true],
    ['a time-out', changeSecond({ timeoutUntil: 99 }), true],
    ['a rename', changeSecond({ name: 'Борис' }), false],
    ['a server nickname', changeSecond({ serverNick: 'Ник' }), false],
    ['a role colour', changeSecond({ roleColor: '#ff0000' }), false],
    ['an own colour', changeSecond({ nickColor: 'red' }), false],
    ['a rank', changeSecond({ role: 'moderator' }), false],
    ['a member joining', [...before, member('u4')], false],
    ['members in another order', [second, owner, third], false],
  ])('after %s, keeps the list the chat has: %s', (_change, after, kept) => {
    const select = createChatMembersSelector();
    expect(select(shown(before))).toBe(before);
    expect(select(shown(after))).toBe(kept ? before : after);
  });
});
