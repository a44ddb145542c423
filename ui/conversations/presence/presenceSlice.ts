import type { PresenceStatus, StatusEntry } from '../../core/store/records';
import type { SliceCreator } from '../../core/store/slice';
import { changes, ownEntry } from '../../core/store/stateChanges';
import { parseStatus } from '../../core/service/api/wireMapping';

export interface PresenceActions {
  /** Stores the user's status and tells the service, when the gateway is up. */
  setMyStatus(status: PresenceStatus): void;
  /** Stores the game the user is playing ("" for none) and tells the service. */
  setMyActivity(activity: string): void;
  /** Stores the user's custom status line and tells the service. */
  setMyCustomStatus(customStatus: string): void;
  /**
   * Records another user's live presence. Without a custom status the one recorded before
   * stays; an empty or unknown status counts as "online".
   */
  applyUserStatusChange(
    userId: string,
    status: string,
    activity: string,
    customStatus?: string,
  ): void;
}

declare module '../../core/store/slice' {
  // eslint-disable-next-line @typescript-eslint/no-empty-object-type -- adds this slice to the store
  interface AppStore extends PresenceActions {}
}

function sameEntry(a: StatusEntry, b: StatusEntry): boolean {
  return a.status === b.status && a.activity === b.activity && a.customStatus === b.customStatus;
}

export const createPresenceSlice: SliceCreator<PresenceActions> = (set, get) => ({
  setMyStatus(status) {
    set((state) => changes(state, { myStatus: status }));
    get().sendWsMessage?.({ type: 'SetStatus', status });
  },

  setMyActivity(activity) {
    set((state) => changes(state, { myActivity: activity }));
    get().sendWsMessage?.({ type: 'SetActivity', activity });
  },

  setMyCustomStatus(customStatus) {
    set((state) => changes(state, { myCustomStatus: customStatus }));
    get().sendWsMessage?.({ type: 'SetCustomStatus', custom_status: customStatus });
  },

  applyUserStatusChange: (userId, status, activity, customStatus) =>
    set((state) => {
      const previous = ownEntry(state.userStatuses, userId);
      const entry: StatusEntry = {
        status: parseStatus(status),
        activity: activity || '',
        customStatus: customStatus ?? previous?.customStatus ?? '',
      };
      if (previous && sameEntry(previous, entry)) return state;
      return { userStatuses: { ...state.userStatuses, [userId]: entry } };
    }),
});
