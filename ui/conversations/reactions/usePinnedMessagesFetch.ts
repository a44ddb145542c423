import { useEffect } from 'react';
import { isDirectRoom } from '../../core/store/roomIds';
import { useAppState, useAppStoreApi } from '../../core/store/storeContext';

/**
 * A room of the active server gets its pins from the service each time it is opened (and
 * when the user or the active server changes), beside its first history page.
 */
export function usePinnedMessagesFetch(roomId: string) {
  const store = useAppStoreApi();
  const userId = useAppState((state) => state.currentUser?.id);
  const inServerRoom = useAppState((state) => state.activeServerId !== null);

  useEffect(() => {
    if (inServerRoom && !isDirectRoom(roomId)) void store.getState().loadPinnedMessages(roomId);
  }, [store, roomId, userId, inServerRoom]);
}
