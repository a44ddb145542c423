// @vitest-environment node
import { createTestStore } from '../../app/testing/testStore';

const mark = { name: 'Bo', avatar: '', at: 1000 };

describe('setTypingUser', () => {
  it('sets and removes marks, keeping the room’s map when it empties', () => {
    const store = createTestStore();
    store.getState().setTypingUser('c1', 'u2', mark);
    store.getState().setTypingUser('c1', 'u3', { ...mark, name: 'Cy' });
    store.getState().setTypingUser('c1', 'u2', null);
    expect(store.getState().typingUsers).toEqual({ c1: { u3: { ...mark, name: 'Cy' } } });

    store.getState().setTypingUser('c1', 'u3', null);
    expect(store.getState().typingUsers).toEqual({ c1: {} });
  });

  it.each([
    ['the same mark again', 'c1', 'u2', { ...mark }],
    ['removing a user who is not typing', 'c1', 'u9', null],
    ['removing from a room nobody typed in', 'c9', 'u2', null],
    ['removing a user named like an object member', 'c1', 'constructor', null],
  ])('leaves the state untouched for %s', (_case, roomId, userId, next) => {
    const store = createTestStore();
    store.getState().setTypingUser('c1', 'u2', mark);
    const before = store.getState();
    store.getState().setTypingUser(roomId, userId, next);
    expect(store.getState()).toBe(before);
  });
});
