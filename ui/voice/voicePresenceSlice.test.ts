// @vitest-environment node
import type { AppStore } from '../core/store/slice';
import type { VoicePresence } from '../core/store/records';
import { createTestStore } from '../app/testing/testStore';

type UpdateArgs = Parameters<AppStore['updateGlobalVoiceState']>;

const inVoice: VoicePresence = { roomId: 'v1', name: 'Bo', avatar: 'bo.png', frame: 'gold' };

describe('updateGlobalVoiceState', () => {
  it.each<[string, UpdateArgs, VoicePresence | undefined]>([
    [
      'a full entry replaces the old one',
      ['u2', 'v2', 'Bob', 'bob.png', 'ice'],
      { roomId: 'v2', name: 'Bob', avatar: 'bob.png', frame: 'ice' },
    ],
    [
      'a full entry without a frame keeps the old frame',
      ['u2', 'v2', 'Bob', 'bob.png'],
      { roomId: 'v2', name: 'Bob', avatar: 'bob.png', frame: 'gold' },
    ],
    ['a room alone moves the user', ['u2', 'v2', '', ''], { ...inVoice, roomId: 'v2' }],
    ['no room means the user left voice', ['u2', null, 'Bo', 'bo.png', 'gold'], undefined],
  ])('%s', (_case, args, expected) => {
    const store = createTestStore();
    store.getState().setGlobalVoiceState({ u2: inVoice });
    store.getState().updateGlobalVoiceState(...args);
    expect(store.getState().globalVoiceStates.u2).toEqual(expected);
  });

  it('adds a newcomer only with a room, a name and an avatar', () => {
    const store = createTestStore();
    store.getState().updateGlobalVoiceState('u3', 'v1', 'Cy', '');
    expect(store.getState().globalVoiceStates).toEqual({});
    store.getState().updateGlobalVoiceState('u3', 'v1', 'Cy', 'cy.png');
    expect(store.getState().globalVoiceStates.u3).toEqual({
      roomId: 'v1',
      name: 'Cy',
      avatar: 'cy.png',
      frame: '',
    });
  });

  it.each([
    ['an unchanged entry', 'u2', 'v1'],
    ['someone not in voice leaving it', 'u9', null],
  ])('leaves the state untouched for %s', (_case, userId, roomId) => {
    const store = createTestStore();
    store.getState().setGlobalVoiceState({ u2: inVoice });
    const before = store.getState();
    store.getState().updateGlobalVoiceState(userId, roomId, 'Bo', 'bo.png', 'gold');
    expect(store.getState()).toBe(before);
  });
});
