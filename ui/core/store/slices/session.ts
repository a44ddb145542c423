import type { CurrentUser, GatewaySender } from '../records';
import type { SliceCreator } from '../slice';
import { changes, emptied } from '../stateChanges';

export interface SessionActions {
  /** None signs the user out of the session: the voice connection goes with it. */
  setCurrentUser(user: CurrentUser | null): void;
  /** Makes the user the signed-in one, with the custom status the service keeps for them. */
  startSession(user: CurrentUser, customStatus: string): void;
  setViewProfileId(userId: string | null): void;
  setSendWsMessage(sender: GatewaySender | null): void;
}

declare module '../slice' {
  // eslint-disable-next-line @typescript-eslint/no-empty-object-type -- adds this slice to the store
  interface AppStore extends SessionActions {}
}

export const createSessionSlice: SliceCreator<SessionActions> = (set) => ({
  setCurrentUser: (user) =>
    set((state) =>
      user
        ? changes(state, { currentUser: user })
        : changes(state, {
            currentUser: null,
            voiceConnection: null,
            deafened: false,
            usersInRoom: emptied(state.usersInRoom),
          }),
    ),

  startSession: (user, customStatus) =>
    set((state) => changes(state, { currentUser: user, myCustomStatus: customStatus })),

  setViewProfileId: (userId) => set((state) => changes(state, { viewProfileId: userId })),

  setSendWsMessage: (sender) => set((state) => changes(state, { sendWsMessage: sender })),
});
