// @vitest-environment node
import { channel, message, server } from '../../core/testing/records';
import { newChannelName, renamedChannelName } from './channelNames';
import { serverIconFace, serverIconMetrics } from './serverIconRule';
import {
  badgeText,
  selectServerUnreadCount,
  selectServerVoiceCount,
  serverTileTooltip,
} from './unreadBadges';
import { groupByRoom } from '../../core/store/roomMessages';

describe('the new-channel name rule', () => {
  it.each([
    ['  My New Channel  ', 'my-new-channel'],
    ['Общий\t\tчат', 'общий-чат'],
    ['a  \n b', 'a-b'],
    ['single', 'single'],
    ['   ', null],
    ['', null],
  ])('turns %j into %j', (typed, expected) => {
    expect(newChannelName(typed)).toBe(expected);
  });

  it.each([
    ['  Foo Bar  ', 'general', 'Foo Bar'],
    ['   ', 'general', null],
    [' general ', 'general', null],
  ])('renames to %j from %j as %j', (typed, current, expected) => {
    expect(renamedChannelName(typed, current)).toBe(expected);
  });
});

describe('the server icon rule', () => {
  it.each([
    ['https://cdn.example/icon.png', { kind: 'image', src: 'https://cdn.example/icon.png' }],
    ['HTTP://cdn.example/a.png', { kind: 'image', src: 'HTTP://cdn.example/a.png' }],
    ['data:image/png;base64,AAAA', { kind: 'image', src: 'data:image/png;base64,AAAA' }],
    ['🎮', { kind: 'text', text: '🎮' }],
    ['👨‍👩‍👧👍🏽✨', { kind: 'text', text: '👨‍👩‍👧👍🏽✨' }],
    ['  Ab ', { kind: 'text', text: 'Ab' }],
    ['abcd', { kind: 'text', text: 'ГО' }],
    ['', { kind: 'text', text: 'ГО' }],
    [undefined, { kind: 'text', text: 'ГО' }],
    ['a/b', { kind: 'text', text: 'ГО' }],
    ['ftp://x', { kind: 'text', text: 'ГО' }],
    ['data:text/html,x', { kind: 'text', text: 'ГО' }],
  ])('draws %j as %j', (icon, face) => {
    expect(serverIconFace(icon, ' горный клуб')).toEqual(face);
  });

  it('takes whole characters of the name, never half an emoji', () => {
    expect(serverIconFace('', '🎮гильдия')).toEqual({ kind: 'text', text: '🎮Г' });
  });

  it.each([
    ['plain Cyrillic', 'горный клуб', 'ГО'],
    ['Latin with digits', 'a1 team', 'A1'],
    ['a combining accent', 'й̆ов', 'Й̆О'],
    ['a letter in decomposed form', 'e\u0301a', 'E\u0301A'],
    ['a Cyrillic combining mark', 'а҃б', 'А҃Б'],
    ['Hangul jamo', '한국', '한국'],
    ['Thai with a spacing vowel', 'กำไร', 'กำไ'],
  ])('counts the characters of %s as a reader does', (_case, name, initials) => {
    expect(serverIconFace('', name)).toEqual({ kind: 'text', text: initials });
  });

  it.each([
    [44, { radius: 11, fontSize: 13 }],
    [80, { radius: 19, fontSize: 24 }],
    [24, { radius: 6, fontSize: 10 }],
  ])('sizes a %i px icon as %j', (size, metrics) => {
    expect(serverIconMetrics(size)).toEqual(metrics);
  });
});

describe('unread badges', () => {
  it.each([
    [1, 9, '1'],
    [9, 9, '9'],
    [10, 9, '9+'],
    [12, 9, '9+'],
    [99, 99, '99'],
    [150, 99, '99+'],
  ])('shows %i under a cap of %i as %j', (count, cap, text) => {
    expect(badgeText(count, cap)).toBe(text);
  });

  it("counts others' messages after each channel's read mark, in every channel of the server", () => {
    const guild = server('s1', [channel('a'), channel('b'), channel('v', 'voice')]);
    const messages = [
      message('m1', 'a', { timestamp: 100 }),
      message('m2', 'a', { timestamp: 300 }),
      message('m3', 'a', { timestamp: 400, isSelf: true }),
      message('m4', 'b', { timestamp: 50 }),
      message('m5', 'v', { timestamp: 60 }),
      message('m6', 'elsewhere', { timestamp: 999 }),
    ];

    expect(
      selectServerUnreadCount(
        { messagesByRoom: groupByRoom(messages), lastRead: { a: 200 } },
        guild,
      ),
    ).toBe(3);
    expect(
      selectServerUnreadCount(
        { messagesByRoom: groupByRoom(messages), lastRead: { a: 500, b: 50, v: 60 } },
        guild,
      ),
    ).toBe(0);
  });

  it('counts the users in the voice channels of the server only', () => {
    const guild = server('s1', [channel('a'), channel('v', 'voice')]);
    const entry = (roomId: string) => ({ roomId, name: 'n', avatar: '', frame: '' });

    const count = selectServerVoiceCount(
      { globalVoiceStates: { u1: entry('v'), u2: entry('v'), u3: entry('other'), u4: entry('a') } },
      guild,
    );

    expect(count).toBe(2);
  });

  it.each([
    [0, 0, 'Клуб'],
    [12, 0, 'Клуб — 12 непрочитанных'],
    [0, 2, 'Клуб — есть голосовые'],
    [3, 1, 'Клуб — 3 непрочитанных — есть голосовые'],
  ])('names a tile with %i unread and %i in voice as %j', (unread, voice, text) => {
    expect(serverTileTooltip('Клуб', unread, voice)).toBe(text);
  });
});
