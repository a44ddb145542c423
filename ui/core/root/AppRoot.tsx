import { useEffect } from 'react';
import { AppStoreProvider, useAppState } from '../store/storeContext';
import { LoadingScreen } from './LoadingScreen';
import {
  MainLayoutOnceLoaded,
  preloadMainLayout,
  preloadMainLayoutWhenIdle,
} from './mainLayout/lazyMainLayout';
import type { RootServices, TokenAccess } from './rootServices';
import { chooseScreen, type Screen } from './screenChoice';
import { SignInScreen } from './signIn/SignInScreen';
import { useStartupDuties } from './startupDuties';
import { ToastStack } from './ToastStack';
import './AppRoot.css';

/** The top-level view: the screen the session calls for, and the toasts above it. */
export function AppRoot({ services }: { services: RootServices }) {
  return (
    <AppStoreProvider store={services.store}>
      <RootScreens services={services} />
    </AppStoreProvider>
  );
}

function RootScreens({ services }: { services: RootServices }) {
  const restoring = useStartupDuties(services);
  const signedIn = useAppState((state) => state.currentUser !== null);
  useSuppressedContextMenu();

  const screen = chooseScreen(restoring, signedIn);
  useMainLayoutPreload(services.token, screen);
  return (
    <>
      {screen === 'loading' && <LoadingScreen />}
      {screen === 'signIn' && <SignInScreen services={services} />}
      {screen === 'main' && <MainLayoutOnceLoaded fallback={<LoadingScreen />} />}
      <ToastStack />
    </>
  );
}

/**
 * Fetches the main layout's code ahead of need: at once when a sign-in is stored, since the
 * main layout is then the likely next screen, and otherwise once the sign-in screen is up
 * and the page is idle, so that signing in does not wait for it.
 */
function useMainLayoutPreload(token: TokenAccess, screen: Screen) {
  useEffect(() => {
    void token.load().then((stored) => {
      if (stored) void preloadMainLayout();
    });
  }, [token]);
  const signInShown = screen === 'signIn';
  useEffect(() => (signInShown ? preloadMainLayoutWhenIdle() : undefined), [signInShown]);
}

/** The web view's own context menu never shows; views open menus of their own. */
function useSuppressedContextMenu() {
  useEffect(() => {
    const suppress = (event: MouseEvent) => event.preventDefault();
    document.addEventListener('contextmenu', suppress);
    return () => document.removeEventListener('contextmenu', suppress);
  }, []);
}
