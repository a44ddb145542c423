// @vitest-environment node
import { channel, message, server } from '../testing/records';
import { isUnread, selectActiveChannels, selectActiveServer } from './selectors';
import { initialAppState } from './state';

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
