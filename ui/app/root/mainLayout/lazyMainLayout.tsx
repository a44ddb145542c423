import { useEffect, useState, type ReactNode } from 'react';

type MainLayoutModule = typeof import('./MainLayout');

/** How long a failed fetch of the layout's code waits before the next try. */
const RETRY_MS = 2000;

let loading: Promise<MainLayoutModule> | null = null;
let loaded: MainLayoutModule | null = null;

/**
 * Starts fetching the signed-in window's code, once; later calls share that fetch. The
 * sign-in screen is drawn without it, so a start without a stored sign-in stays light.
 */
export function preloadMainLayout(): Promise<MainLayoutModule> {
  loading ??= importUntilLoaded().then((module) => (loaded = module));
  return loading;
}

async function importUntilLoaded(): Promise<MainLayoutModule> {
  for (;;) {
    try {
      return await import('./MainLayout');
    } catch (error) {
      console.error('the main layout could not be loaded, trying again:', error);
      await new Promise((resolve) => setTimeout(resolve, RETRY_MS));
    }
  }
}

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
  const [module, setModule] = useState(loaded);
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
