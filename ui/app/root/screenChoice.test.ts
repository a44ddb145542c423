import { channel, server } from '../../core/testing/records';
import { chooseMainView, chooseScreen, mainViewKey, type MainView } from './screenChoice';

describe('chooseScreen', () => {
  it.each([
    [true, false, 'loading'],
    [true, true, 'loading'],
    [false, false, 'signIn'],
    [false, true, 'main'],
  ] as const)('restoring %s, signed in %s: %s', (restoring, signedIn, screen) => {
    expect(chooseScreen(restoring, signedIn)).toBe(screen);
  });
});

describe('chooseMainView', () => {
  const servers = [
    server('s1', [channel('general'), channel('lounge', 'voice')]),
    server('s2', [channel('other')]),
  ];

  it.each<[string, string | null, string | null, MainView]>([
    ['a direct-message room', null, 'dm_u1_u2', { kind: 'directMessages', roomId: 'dm_u1_u2' }],
    ['nothing selected', null, null, { kind: 'friends' }],
    ['a text channel', 's1', 'general', { kind: 'textChannel', roomId: 'general' }],
    ['a voice channel', 's1', 'lounge', { kind: 'voiceChannel', roomId: 'lounge' }],
    ['a server without a room', 's1', null, { kind: 'pickChannel' }],
    ['an unlisted server without a room', 'gone', null, { kind: 'pickChannel' }],
    ['a direct-message room under a server', 's1', 'dm_u1_u2', { kind: 'nothing' }],
    ['a channel of another server', 's1', 'other', { kind: 'nothing' }],
    ['a channel of an unlisted server', 'gone', 'general', { kind: 'nothing' }],
    ['a channel without a server', null, 'general', { kind: 'nothing' }],
  ])('%s (server %s, room %s)', (_case, activeServerId, activeRoom, view) => {
    expect(chooseMainView({ activeServerId, activeRoom, servers })).toEqual(view);
  });

  it('keys views by room, so that another room never reuses a view', () => {
    const keys = [
      { kind: 'textChannel', roomId: 'a' },
      { kind: 'textChannel', roomId: 'b' },
      { kind: 'voiceChannel', roomId: 'a' },
      { kind: 'friends' },
      { kind: 'pickChannel' },
    ].map((view) => mainViewKey(view as MainView));
    expect(new Set(keys).size).toBe(keys.length);
  });
});
