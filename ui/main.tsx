// First: the page also runs it from a script of its own, ahead of this one.
import { storedToken, storedTokenReply } from './app/root/storedSignIn';
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { AppRoot } from './app/root/AppRoot';
import type { RootServices } from './app/root/rootServices';
import { serviceEndpoints } from './core/service/endpoints';
import { serviceApi } from './core/service/serviceApi';
import {
  onTokenNotSaved,
  setToken,
  storedTokenHint,
  TOKEN_NOT_SAVED_NOTICE,
} from './core/service/token';
import { useAppStore } from './app/store/appStore';
import './core/theme/inter.css';
import './core/theme/theme.css';

// Sign-in goes on without waiting for the credential store; a token it could not keep is
// the one thing the user has to hear about.
onTokenNotSaved(() =>
  useAppStore.getState().pushToast({ text: TOKEN_NOT_SAVED_NOTICE, type: 'error' }),
);

const services: RootServices = {
  store: useAppStore,
  api: serviceApi,
  endpoints: serviceEndpoints,
  token: { load: () => storedToken, hint: storedTokenHint, set: setToken },
  storedTokenReply: () => storedTokenReply,
};

const rootElement = document.getElementById('root');
if (rootElement) {
  createRoot(rootElement).render(
    <StrictMode>
      <AppRoot services={services} />
    </StrictMode>,
  );
}
