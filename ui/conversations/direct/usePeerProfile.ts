import { useEffect, useState } from 'react';
import { useAppState, useAppStoreApi } from '../../core/store/storeContext';
import type { PeerProfile } from './directMessagesSlice';

/** Loading, the peer, or `failed` when the lookup did not succeed. */
export type PeerLookup = 'loading' | 'failed' | PeerProfile;

/** Looks the peer up again whenever the peer or the signed-in user changes. */
export function usePeerProfile(peerId: string): PeerLookup {
  const store = useAppStoreApi();
  const userId = useAppState((state) => state.currentUser?.id);
  const key = `${userId ?? ''}:${peerId}`;
  const [lookup, setLookup] = useState<{ key: string; result: PeerLookup } | null>(null);

  useEffect(() => {
    let current = true;
    void store
      .getState()
      .fetchPeerProfile(peerId)
      .then((peer) => {
        if (current) setLookup({ key, result: peer ?? 'failed' });
      });
    return () => {
      current = false;
    };
  }, [store, peerId, key]);

  return lookup?.key === key ? lookup.result : 'loading';
}
