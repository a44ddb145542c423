import type { TypingMark } from '../../core/store/records';
import type { SliceCreator } from '../../core/store/slice';
import { ownEntry, withoutKey } from '../../core/store/stateChanges';

export interface TypingActions {
  /** Sets a user's typing mark in a room; none removes it (the room's map stays, maybe empty). */
  setTypingUser(roomId: string, userId: string, mark: TypingMark | null): void;
}

declare module '../../core/store/slice' {
  // eslint-disable-next-line @typescript-eslint/no-empty-object-type -- adds this slice to the store
  interface AppStore extends TypingActions {}
}

function sameMark(a: TypingMark | undefined, b: TypingMark): boolean {
  return a !== undefined && a.name === b.name && a.avatar === b.avatar && a.at === b.at;
}

export const createTypingSlice: SliceCreator<TypingActions> = (set) => ({
  setTypingUser: (roomId, userId, mark) =>
    set((state) => {
      const room = ownEntry(state.typingUsers, roomId);
      if (mark === null) {
        if (!room || ownEntry(room, userId) === undefined) return state;
        return { typingUsers: { ...state.typingUsers, [roomId]: withoutKey(room, userId) } };
      }
      if (room && sameMark(ownEntry(room, userId), mark)) return state;
      return { typingUsers: { ...state.typingUsers, [roomId]: { ...room, [userId]: mark } } };
    }),
});
