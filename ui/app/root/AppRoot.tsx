import { useEffect } from 'react';
import { AppStoreProvider, useAppState } from '../../core/store/storeContext';
import { LoadingScreen } from './LoadingScreen';
import { MainLayoutOnceLoaded, loadMainLayoutWhenIdle } from './mainLayout/lazyMainLayout';
import type { RootServices } from './rootServices';
import { chooseScreen } from './screenChoice';
import { SignInScreen } from './signIn/SignInScreen';
import { useStartupDuties } from './startupDuties';
import { ToastStack } from './ToastStack';
import { UpdateCenter } from '../updates/UpdateCenter';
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

  const { store } = services;
  const screen = chooseScreen(restoring, signedIn);
  // Signing in should not wait for the main layout's code: it comes while the form is filled in.
  useEffect(
    () => (screen === 'signIn' ? loadMainLayoutWhenIdle(store) : undefined),
    [screen, store],
  );
  return (
    <>
      {screen === 'loading' && <LoadingScreen />}
      {screen === 'signIn' && <SignInScreen services={services} />}
      {screen === 'main' && <MainLayoutOnceLoaded fallback={<LoadingScreen />} />}
      <ToastStack />
      <UpdateCenter />
    </>
  );
}

/** The web view's own context menu never shows; views open menus of their own. */
function useSuppressedContextMenu() {
  useEffect(() => {
    const suppress = (event: MouseEvent) => event.preventDefault();
    document.addEventListener('contextmenu', suppress);
    return () => document.removeEventListener('contextmenu', suppress);
  }, []);
}
