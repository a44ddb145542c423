// @vitest-environment node
import { generatedAvatarUrl } from '../../generatedAvatar';
import { member } from '../../testing/records';
import {
  mapChannel,
  mapCurrentUser,
  mapFriendProfile,
  mapMember,
  mapMessage,
  mapPinnedMessage,
  mapServer,
} from './wireMapping';

const ARRIVED = 5000;

// Each table holds what arrives and what the mapper makes of it; null means dropped.

describe('mapMessage', () => {
  const base = { id: 'm1', user_id: 'u2', name: 'Bo', text: 'hi', timestamp: 1000 };
  const record = {
    id: 'm1',
    userId: 'u2',
    name: 'Bo',
    avatar: '',
    avatarFrame: '',
    text: 'hi',
    timestamp: 1000,
    isSelf: false,
    channelId: 'c1',
    replyTo: '',
  };

  it.each([
    ['a complete message', base, record],
    ['no id', { ...base, id: undefined }, null],
    ['an empty id', { ...base, id: '' }, null],
    ['an id that is no text', { ...base, id: 7 }, null],
    ['no object at all', 'garbage', null],
    [
      'no timestamp: the arrival time',
      { ...base, timestamp: undefined },
      { ...record, timestamp: ARRIVED },
    ],
    [
      'a timestamp that is no number',
      { ...base, timestamp: '1000' },
      { ...record, timestamp: ARRIVED },
    ],
    [
      'fields of the wrong type read as empty',
      { ...base, name: 5, text: null },
      { ...record, name: '', text: '' },
    ],
    [
      'the signed-in user’s own message',
      { ...base, user_id: 'me' },
      { ...record, userId: 'me', isSelf: true },
    ],
    ['no author is never the user’s own', { ...base, user_id: '' }, { ...record, userId: '' }],
    ['a reply', { ...base, reply_to: 'm0' }, { ...record, replyTo: 'm0' }],
    ['an empty reaction map is kept', { ...base, reactions: {} }, { ...record, reactions: {} }],
    [
      'reactions that are no objects are skipped; a missing count is the reactors listed',
      { ...base, reactions: { '👍': { users: [{ id: 'u3', name: 'Cy' }, 'x'] }, '🔥': 3 } },
      {
        ...record,
        reactions: {
          '👍': { emoji: '👍', count: 1, me: false, users: [{ id: 'u3', name: 'Cy', avatar: '' }] },
        },
      },
    ],
  ])('%s', (_case, wire, expected) => {
    expect(mapMessage(wire, 'c1', 'me', ARRIVED)).toEqual(expected);
  });
});

describe('mapPinnedMessage', () => {
  const base = { id: 'm1', user_id: 'u2', text: 'hi', timestamp: 1000, pinned_at: 2000 };
  const record = {
    id: 'm1',
    userId: 'u2',
    name: '',
    avatar: '',
    avatarFrame: '',
    text: 'hi',
    timestamp: 1000,
    channelId: 'c1',
    pinnedAt: 2000,
  };

  it.each([
    ['a complete pin', base, record],
    ['no id', { ...base, id: undefined }, null],
    ['no message time', { ...base, timestamp: undefined }, { ...record, timestamp: ARRIVED }],
    [
      'no pin time: pinned when it arrived',
      { ...base, pinned_at: undefined },
      { ...record, pinnedAt: ARRIVED },
    ],
    ['the channel is the one asked for', { ...base, channel_id: 'other' }, record],
  ])('%s', (_case, wire, expected) => {
    expect(mapPinnedMessage(wire, 'c1', ARRIVED)).toEqual(expected);
  });
});

describe('mapMember', () => {
  it.each([
    ['only an id', { id: 'u2' }, member('u2', { name: '' })],
    ['no id', { nickname: 'Bo' }, null],
    [
      'rank, presence and time-out as sent',
      {
        id: 'u2',
        nickname: 'Bo',
        role: 'moderator',
        status: 'dnd',
        online: false,
        timeoutUntil: 9,
      },
      member('u2', {
        name: 'Bo',
        role: 'moderator',
        status: 'dnd',
        online: false,
        timeoutUntil: 9,
      }),
    ],
    [
      'an unknown rank is absent and an unknown status is online',
      { id: 'u2', role: 'admin', status: 'away' },
      member('u2', { name: '' }),
    ],
    [
      'an empty avatar is kept as sent',
      { id: 'u2', avatar: '' },
      member('u2', { name: '', avatar: '' }),
    ],
    [
      'roles without an id are skipped',
      { id: 'u2', roles: [{ id: 'r1', name: 'Mods' }, { name: 'none' }, null] },
      member('u2', { name: '', roles: [{ id: 'r1', name: 'Mods', color: '' }] }),
    ],
  ])('%s', (_case, wire, expected) => {
    expect(mapMember(wire)).toEqual(expected);
  });
});

describe('mapServer and mapChannel', () => {
  it.each([
    [
      'only an id',
      { id: 's1' },
      { id: 's1', name: '', banner: '', ownerId: '', myRole: 'member', channels: [] },
    ],
    ['no id', { name: 'S' }, null],
    [
      'an unknown rank is a member; channels without an id are skipped',
      { id: 's1', myRole: 'boss', icon: '', channels: [{ id: 'c1' }, { name: 'x' }, 'x'] },
      {
        id: 's1',
        name: '',
        icon: '',
        banner: '',
        ownerId: '',
        myRole: 'member',
        channels: [{ id: 'c1', name: '', type: 'text', slowmode: 0 }],
      },
    ],
    [
      'channels that are no list',
      { id: 's1', channels: 'c1' },
      { id: 's1', name: '', banner: '', ownerId: '', myRole: 'member', channels: [] },
    ],
  ])('server: %s', (_case, wire, expected) => {
    expect(mapServer(wire)).toEqual(expected);
  });

  it.each([
    ['no id', { name: 'general' }, null],
    [
      'an unknown type is text',
      { id: 'c1', type: 'video' },
      { id: 'c1', name: '', type: 'text', slowmode: 0 },
    ],
    [
      'known ranks to write and speak are kept, unknown ones absent',
      { id: 'v1', type: 'voice', write_role: 'owner', speak_role: 'anyone', slowmode: 30 },
      { id: 'v1', name: '', type: 'voice', writeRole: 'owner', slowmode: 30 },
    ],
  ])('channel: %s', (_case, wire, expected) => {
    expect(mapChannel(wire)).toEqual(expected);
  });
});

describe('mapCurrentUser and mapFriendProfile', () => {
  it.each([
    ['no id', { nickname: 'Al' }, null],
    [
      'a complete user',
      { id: 'me', nickname: 'Al', avatar: 'a.png', avatarFrame: 'gold', banner: 'b.png' },
      { id: 'me', name: 'Al', avatar: 'a.png', avatarFrame: 'gold', banner: 'b.png' },
    ],
    [
      'no nickname: the fallback name, and its generated avatar',
      { id: 'me', nickname: '' },
      {
        id: 'me',
        name: 'Fallback',
        avatar: generatedAvatarUrl('Fallback'),
        avatarFrame: '',
        banner: '',
      },
    ],
  ])('current user: %s', (_case, wire, expected) => {
    expect(mapCurrentUser(wire, 'Fallback')).toEqual(expected);
  });

  it.each([
    ['no id', { nickname: 'Bo' }, null],
    ['only an id', { id: 'u2' }, { id: 'u2', name: '', avatar: '', avatarFrame: '' }],
    [
      'fields of the wrong type read as empty',
      { id: 'u2', nickname: 3, avatar: 'b.png' },
      { id: 'u2', name: '', avatar: 'b.png', avatarFrame: '' },
    ],
  ])('friend: %s', (_case, wire, expected) => {
    expect(mapFriendProfile(wire)).toEqual(expected);
  });
});
