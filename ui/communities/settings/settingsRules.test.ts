// @vitest-environment node
import { channel, server } from '../../core/testing/records';
import { createTestStore } from '../../app/testing/testStore';
import { maySaveGeneral } from './generalSave';
import { saveChannelSettings } from './saveChannelSettings';

describe('"Сохранить" of "Общие"', () => {
  const stored = { ...server('s1'), name: 'Клуб', icon: 'data:icon', banner: '' };
  it.each([
    ['nothing changed', { name: 'Клуб', icon: 'data:icon', banner: '' }, false],
    ['only the banner changed', { name: 'Клуб', icon: 'data:icon', banner: 'data:b' }, true],
    ['an empty banner reset to empty', { name: 'Клуб', icon: 'data:icon', banner: '' }, false],
    ['the icon reset', { name: 'Клуб', icon: '', banner: '' }, true],
    ['a new name', { name: 'Клуб 2', icon: 'data:icon', banner: '' }, true],
    ['a name of spaces', { name: '   ', icon: '', banner: 'data:b' }, false],
  ])('%s', (_case, edits, enabled) => {
    expect(maySaveGeneral(stored, edits)).toBe(enabled);
  });

  it('counts a missing stored icon as empty', () => {
    const bare = { ...server('s1'), name: 'Клуб' };
    expect(maySaveGeneral(bare, { name: 'Клуб', icon: '', banner: '' })).toBe(false);
  });
});

describe('saving channel settings', () => {
  function storeWith(channelReply: object | undefined) {
    const calls: unknown[][] = [];
    const store = createTestStore({
      api: {
        renameChannel: (id, name, extra) => {
          calls.push(['renameChannel', id, name, extra]);
          return Promise.resolve({ channel: channelReply && { id, ...channelReply } });
        },
        setChannelSlowmode: (id, seconds) => {
          calls.push(['setChannelSlowmode', id, seconds]);
          return Promise.resolve({ channel: { id, write_role: 'moderator' } });
        },
      },
    });
    return { store, calls };
  }

  it('renames, sets both ranks and sends a voice channel its stored slow mode, in that order', async () => {
    const { store, calls } = storeWith({ write_role: 'member', speak_role: 'moderator' });
    const voice = { ...channel('v1', 'voice'), slowmode: 0 };
    store.setState({ servers: [server('s1', [voice])] });

    const saved = await saveChannelSettings(store.getState(), 's1', 'v1', {
      name: '  Голос  ',
      writeRole: 'member',
      speakRole: 'moderator',
      slowmode: 0,
    });

    expect(saved).toBe(true);
    expect(calls).toEqual([
      ['renameChannel', 'v1', 'Голос', undefined],
      ['renameChannel', 'v1', '', { write_role: 'member', speak_role: 'moderator' }],
      ['setChannelSlowmode', 'v1', 0],
    ]);
    expect(store.getState().servers[0]?.channels[0]).toMatchObject({
      name: 'Голос',
      speakRole: 'moderator',
      slowmode: 0,
    });
  });

  it('keeps the slow mode sent when the reply leaves it out', async () => {
    const { store } = storeWith({});
    store.setState({ servers: [server('s1', [channel('t1')])] });

    expect(await store.getState().setChannelSlowmode('s1', 't1', 3600)).toBe(true);

    expect(store.getState().servers[0]?.channels[0]?.slowmode).toBe(3600);
  });
});
