import { render } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { vi } from 'vitest';
import { ServiceEndpoints } from '../../core/service/endpoints';
import type { ServiceApi } from '../../core/service/serviceApi';
import type { StoredTokenHint } from '../../core/service/token/storedTokenHint';
import { stubFetch } from '../../core/testing/fakeFetch';
import { createCoreStore } from '../store/coreStore';
import { fakeApi } from '../testing/testStore';
import { AppRoot } from './AppRoot';

/** The lists loaded after sign-in: one server without channels, nothing else. */
const signedInLists: Partial<ServiceApi> = {
  getServers: () => Promise.resolve({ servers: [{ id: 's1', name: 'Сервер', channels: [] }] }),
  getFriends: () => Promise.resolve({ friends: [] }),
  getFriendRequests: () => Promise.resolve({ requests: [] }),
  getServerInvites: () => Promise.resolve({ invites: [] }),
};

/**
 * The application root over a store made as the application makes its own (the features'
 * actions join with the main layout's code), a fake service catalogue and a token store holding
 * `storedToken`. The network itself refuses everything; only node supervision goes there.
 */
export function renderRoot(
  options: {
    storedToken?: string | null;
    hint?: StoredTokenHint;
    api?: Partial<ServiceApi>;
  } = {},
) {
  stubFetch(() => 'refused');
  const api = fakeApi({ ...signedInLists, ...options.api });
  const store = createCoreStore({ api, storage: undefined });
  const token = {
    load: vi.fn(() => Promise.resolve(options.storedToken ?? null)),
    hint: () => options.hint ?? 'unknown',
    set: vi.fn((_token: string | null) => Promise.resolve()),
  };
  const view = render(
    <AppRoot
      services={{ store, api, endpoints: new ServiceEndpoints('http://node.test'), token }}
    />,
  );
  return { ...view, store, token, user: userEvent.setup() };
}
