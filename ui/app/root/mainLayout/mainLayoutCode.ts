import type { StoreApi } from 'zustand';
import { importUntilLoaded } from '../../../core/importUntilLoaded';
import type { AppStore } from '../../../core/store/slice';

type SignedInWindow = typeof import('./signedInWindow');

let loading: Promise<SignedInWindow> | null = null;
let loaded: SignedInWindow | null = null;
/** Stores to give the features' actions the moment the code arrives. */
const storesWaiting = new Set<StoreApi<AppStore>>();

/**
 * Starts fetching the signed-in window's code, once; later calls share that fetch. The
 * sign-in screen is drawn without it, so a start without a stored sign-in stays light. Free
 * of React and of the store, so that the start-up module can call it before the interface has
 * loaded.
 */
export function preloadMainLayout(): Promise<SignedInWindow> {
  loading ??= importUntilLoaded(() => import('./signedInWindow'), 'the main layout').then(
    (module) => {
      for (const store of storesWaiting) module.addFeatureSlices(store);
      storesWaiting.clear();
      return (loaded = module);
    },
  );
  return loading;
}

/**
 * The signed-in window's code, with the store given the actions its views use as soon as the
 * code is there (at once when it already is), so that the layout never waits a draw for them.
 */
export function loadMainLayout(store: StoreApi<AppStore>): Promise<SignedInWindow> {
  if (loaded) {
    loaded.addFeatureSlices(store);
    return Promise.resolve(loaded);
  }
  storesWaiting.add(store);
  return preloadMainLayout();
}

/** The signed-in window's code if it is ready for the store (see loadMainLayout), else null. */
export function readyMainLayout(store: StoreApi<AppStore>): SignedInWindow | null {
  return loaded?.hasFeatureSlices(store) ? loaded : null;
}
