import { useEffect, useState, type ReactNode } from 'react';
import type { StoreApi } from 'zustand';
import { useAppStoreApi } from '../../../core/store/storeContext';
import type { AppStore } from '../../../core/store/slice';
import { loadMainLayout, readyMainLayout } from './mainLayoutCode';

/**
 * Readies the main layout once the page has nothing else to do (its code, and the store's
 * actions its views use); returns a cancel.
 */
export function loadMainLayoutWhenIdle(store: StoreApi<AppStore>): () => void {
  const handle = requestIdleCallback(() => void loadMainLayout(store));
  return () => cancelIdleCallback(handle);
}

/**
 * The main layout, or `fallback` while its code is still on the way. Plain state rather than
 * Suspense: React holds back a suspended boundary's content for a while after its fallback
 * showed, which would delay the layout by that much even when the code is already in.
 */
export function MainLayoutOnceLoaded({ fallback }: { fallback: ReactNode }) {
  const store = useAppStoreApi();
  const [module, setModule] = useState(() => readyMainLayout(store));
  useEffect(() => {
    if (module) return;
    let mounted = true;
    void loadMainLayout(store).then((ready) => {
      if (mounted) setModule(ready);
    });
    return () => {
      mounted = false;
    };
  }, [module, store]);
  return module ? <module.MainLayout /> : fallback;
}
