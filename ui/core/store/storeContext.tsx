import { createContext, useContext, type ReactNode } from 'react';
import { useStore } from 'zustand';
import type { AppStore, AppStoreHook } from './slice';

const AppStoreContext = createContext<AppStoreHook | null>(null);

/** Hands the application store to every view below it; tests hand in a store of their own. */
export function AppStoreProvider({
  store,
  children,
}: {
  store: AppStoreHook;
  children: ReactNode;
}) {
  return <AppStoreContext.Provider value={store}>{children}</AppStoreContext.Provider>;
}

/** The store itself, for actions and reads outside rendering. */
export function useAppStoreApi(): AppStoreHook {
  const store = useContext(AppStoreContext);
  if (!store) throw new Error('The view is not inside an AppStoreProvider');
  return store;
}

/** Reads a value from the store; the view redraws only when that value changes. */
export function useAppState<T>(selector: (state: AppStore) => T): T {
  return useStore(useAppStoreApi(), selector);
}
