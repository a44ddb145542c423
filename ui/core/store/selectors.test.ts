// @vitest-environment node
import { channel, message, server } from '../testing/records';
import {
  isUnread,
  selectActiveChannels,
  selectActiveServer,
  selectRoomUnreadCount,
  selectUnreadByRoom,
} from './selectors';
import { initialAppState } from './state';
import { groupByRoom } from './roomMessages';

describe('the active server', () => {
  const servers = [server('s1', [channel('c1')]), server('s2')];

  it.each([
    ['a listed server', 's1', 's1', ['c1']],
    ['no server', null, null, []],
    ['a server no longer listed', 'gone', null, []],
  ])('is found for %s', (_case, activeServerId, expectedId, channelIds) => {
    const state = { ...initialAppState(), servers, activeServerId };

    expect(selectActiveServer(state)?.id ?? null).toBe(expectedId);
    expect(selectActiveChannels(state).map(({ id }) => id)).toEqual(channelIds);
  });

  it('gives the same empty channel list every time, so views do not redraw', () => {
    const state = initialAppState();

    expect(selectActiveChannels(state)).toBe(selectActiveChannels({ ...state }));
  });
});

describe('the unread rule', () => {
  it.each([
    ['a newer message of someone else', {}, { a: 500 }, true],
    ['a message in a room never read', {}, {}, true],
    ['an own message', { isSelf: true }, {}, false],
    ['a message read up to its time', {}, { a: 1000 }, false],
  ])('counts %s: %s', (_case, fields, lastRead, unread) => {
    expect(isUnread(message('m1', 'a', { timestamp: 1000, ...fields }), lastRead)).toBe(unread);
  });
});

describe('unread counts of rooms', () => {
  const messagesByRoom = groupByRoom([
    message('m1', 'a', { timestamp: 100 }),
    message('m2', 'a', { timestamp: 200 }),
    message('m3', 'a', { timestamp: 300, isSelf: true }),
    message('m4', 'dm_u1_u2', { timestamp: 100 }),
  ]);

  it.each([
    ['a room read up to the first message', 'a', null, 1],
    ['a direct-message room never read', 'dm_u1_u2', null, 1],
    ['the open room', 'a', 'a', 0],
    ['a room without messages', 'b', null, 0],
  ])('counts %s', (_case, roomId, activeRoom, count) => {
    expect(
      selectRoomUnreadCount({ messagesByRoom, lastRead: { a: 100 }, activeRoom }, roomId),
    ).toBe(count);
  });

  it('counts once for as long as the messages and read marks stay the same', () => {
    const lastRead = { a: 100 };

    expect(selectUnreadByRoom({ messagesByRoom, lastRead })).toBe(
      selectUnreadByRoom({ messagesByRoom, lastRead }),
    );
    expect(selectUnreadByRoom({ messagesByRoom, lastRead: { a: 150 } }).get('a')).toBe(1);
  });
});
