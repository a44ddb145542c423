import { useEffect, useState, type ReactNode } from 'react';
import { loadedMainLayout, preloadMainLayout } from './mainLayoutCode';

/** Fetches the main layout's code once the page has nothing else to do; returns a cancel. */
export function preloadMainLayoutWhenIdle(): () => void {
  const handle = requestIdleCallback(() => void preloadMainLayout());
  return () => cancelIdleCallback(handle);
}

/**
 * The main layout, or `fallback` while its code is still on the way. Plain state rather than
 * Suspense: React holds back a suspended boundary's content for a while after its fallback
 * showed, which would delay the layout by that much even when the code is already in.
 */
export function MainLayoutOnceLoaded({ fallback }: { fallback: ReactNode }) {
  const [module, setModule] = useState(loadedMainLayout);
  useEffect(() => {
    if (module) return;
    let mounted = true;
    void preloadMainLayout().then((arrived) => {
      if (mounted) setModule(arrived);
    });
    return () => {
      mounted = false;
    };
  }, [module]);
  return module ? <module.MainLayout /> : fallback;
}
