import { useEffect, useState } from 'react';
import { useStore } from 'zustand';
import { useAppStoreApi } from '../../core/store/storeContext';
import { createComposerStore, type ComposerStore, type ComposerStoreApi } from './composerStore';

/** The composer state of one chat panel; typing is signalled on the realtime gateway. */
export function useComposerStore(roomId: string): ComposerStoreApi {
  const app = useAppStoreApi();
  const [composer] = useState(() =>
    createComposerStore(roomId, {
      now: () => Date.now(),
      sendTyping(room) {
        const send = app.getState().sendWsMessage;
        if (!room || !send) return false;
        send({ type: 'Typing', channel_id: room });
        return true;
      },
    }),
  );

  useEffect(() => composer.getState().showRoom(roomId), [composer, roomId]);

  return composer;
}

/** Reads a value of the composer state; the view redraws only when that value changes. */
export function useComposerState<T>(
  composer: ComposerStoreApi,
  selector: (state: ComposerStore) => T,
): T {
  return useStore(composer, selector);
}
