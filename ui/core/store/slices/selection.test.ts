// @vitest-environment node
import { channel, server } from '../../testing/records';
import { createTestStore } from '../../../app/testing/testStore';
import type { AppStore } from '../slice';
import type { AppState } from '../state';

const servers = [
  server('s1', [channel('t1')]),
  server('s2', [channel('t2'), channel('v2', 'voice')]),
];
const selected = { activeServerId: 's1', activeRoom: 't1', voiceConnection: null };

function storeWith(state: Partial<AppState> = {}) {
  const store = createTestStore();
  store.setState({ servers, ...selected, ...state });
  return store;
}

describe('openChannel', () => {
  it.each([
    ['nothing for none', null, selected],
    [
      'a direct-message room',
      'dm_u1_u2',
      { activeServerId: null, activeRoom: 'dm_u1_u2', voiceConnection: null },
    ],
    ['nothing for an unknown channel', 'nowhere', selected],
    [
      'a text channel of another server',
      't2',
      { activeServerId: 's2', activeRoom: 't2', voiceConnection: null },
    ],
    [
      'a voice channel, joining it',
      'v2',
      { activeServerId: 's2', activeRoom: 'v2', voiceConnection: { serverId: 's2', roomId: 'v2' } },
    ],
  ])('opens %s', (_case, roomId, expected) => {
    const store = storeWith();

    store.getState().openChannel(roomId);

    expect(store.getState()).toMatchObject(expected);
  });
});

describe('actions that change nothing', () => {
  const joined: Partial<AppState> = {
    activeServerId: 's2',
    activeRoom: 'v2',
    voiceConnection: { serverId: 's2', roomId: 'v2' },
  };

  it.each<[string, Partial<AppState>, (state: AppStore) => void]>([
    ['setActiveRoom', {}, (state) => state.setActiveRoom('t1')],
    ['openChannel of the open channel', {}, (state) => state.openChannel('t1')],
    ['joinVoice of the joined channel', joined, (state) => state.joinVoice('v2', 's2')],
    ['leaveVoice without a call', {}, (state) => state.leaveVoice()],
    ['setCurrentUser(null) when signed out', {}, (state) => state.setCurrentUser(null)],
  ])('%s leaves the state object untouched', (_case, state, act) => {
    const store = storeWith(state);
    const before = store.getState();

    act(before);

    expect(store.getState()).toBe(before);
  });
});

describe('voice', () => {
  const inCall: Partial<AppState> = {
    voiceConnection: { serverId: 's2', roomId: 'v2' },
    deafened: true,
    usersInRoom: [{ id: 'u2', name: 'Bo', avatar: '', avatarFrame: '' }],
  };

  it('leaves the call and the room when the room shown is the call', () => {
    const store = storeWith({ ...inCall, activeServerId: 's2', activeRoom: 'v2' });

    store.getState().leaveVoice();

    expect(store.getState()).toMatchObject({
      voiceConnection: null,
      deafened: false,
      usersInRoom: [],
      activeRoom: null,
      activeServerId: 's2',
    });
  });

  it('keeps the room shown when it is another one', () => {
    const store = storeWith(inCall);

    store.getState().leaveVoice();

    expect(store.getState().activeRoom).toBe('t1');
  });

  it('ends the call when the user signs out', () => {
    const store = storeWith({
      ...inCall,
      currentUser: { id: 'u1', name: 'Ann', avatar: '', avatarFrame: '', banner: '' },
    });

    store.getState().setCurrentUser(null);

    expect(store.getState()).toMatchObject({
      currentUser: null,
      voiceConnection: null,
      deafened: false,
      usersInRoom: [],
    });
  });

  it('selects the server and room of a joined call', () => {
    const store = storeWith();

    store.getState().joinVoice('v2', 's2');

    expect(store.getState()).toMatchObject({
      activeServerId: 's2',
      activeRoom: 'v2',
      voiceConnection: { serverId: 's2', roomId: 'v2' },
    });
  });
});
