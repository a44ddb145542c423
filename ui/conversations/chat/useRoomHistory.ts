import { useCallback, useEffect, useRef, useState } from 'react';
import { messagesOfRoom } from '../../core/store/roomMessages';
import { ownEntry } from '../../core/store/stateChanges';
import { useAppState, useAppStoreApi } from '../../core/store/storeContext';

/** The older-page request of one panel: none running, one running, or the last one failed. */
export type OlderPageState = 'idle' | 'loading' | 'failed';

export interface RoomHistory {
  /** The service said the room has no older messages. */
  complete: boolean;
  olderPage: OlderPageState;
  firstPageFailed: boolean;
  /** Loads the page before the oldest held message, unless one is loading or none is left. */
  loadOlder(): void;
  /** Asks for the newest page again after it failed. */
  retryFirstPage(): void;
}

/**
 * A panel's history of its room: the newest page whenever the room, the user or whether a
 * server is active changes, and older pages on demand, one at a time.
 */
export function useRoomHistory(roomId: string): RoomHistory {
  const store = useAppStoreApi();
  const userId = useAppState((state) => state.currentUser?.id);
  const inServerRoom = useAppState((state) => state.activeServerId !== null);
  const complete = useAppState((state) => ownEntry(state.historyLoadedAll, roomId) === true);
  const [firstPageFailed, setFirstPageFailed] = useState(false);
  const [olderPage, setOlderPage] = useState<OlderPageState>('idle');
  const olderInFlight = useRef(false);
  const mounted = useRef(true);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const loadFirstPage = useCallback(async () => {
    const loaded = await store.getState().loadLatestHistory(roomId);
    if (mounted.current) setFirstPageFailed(!loaded);
  }, [store, roomId]);

  useEffect(() => {
    void loadFirstPage();
  }, [loadFirstPage, userId, inServerRoom]);

  const retryFirstPage = useCallback(() => {
    setFirstPageFailed(false);
    void loadFirstPage();
  }, [loadFirstPage]);

  const loadOlder = useCallback(async () => {
    const state = store.getState();
    if (olderInFlight.current || ownEntry(state.historyLoadedAll, roomId) === true) return;
    if (messagesOfRoom(state.messagesByRoom, roomId).length === 0) return;
    olderInFlight.current = true;
    setOlderPage('loading');
    const loaded = await state.loadOlderHistory(roomId);
    olderInFlight.current = false;
    if (mounted.current) setOlderPage(loaded ? 'idle' : 'failed');
  }, [store, roomId]);

  return {
    complete,
    olderPage,
    firstPageFailed,
    loadOlder: useCallback(() => void loadOlder(), [loadOlder]),
    retryFirstPage,
  };
}
