import { vi } from 'vitest';
import { startGatewayConnection } from '../gateway/gatewayConnection';
import { ServiceEndpoints } from '../service/endpoints';
import type { ServiceApi } from '../service/serviceApi';
import type { CurrentUser } from '../store/records';
import { fakeSocketOpener } from './fakeGatewaySocket';
import { createTestStore } from './testStore';

export const PRIMARY_NODE = 'http://n1.test';
export const BACKUP_NODE = 'http://n2.test';

export const ME: CurrentUser = {
  id: 'me',
  name: 'Al',
  avatar: 'https://cdn.example/al.png',
  avatarFrame: '',
  banner: '',
};

/**
 * A gateway on a test store, a fake socket opener and two known nodes. Use with fake timers;
 * call `stop` after the test.
 */
export function startTestGateway(api: Partial<ServiceApi> = {}) {
  const store = createTestStore({ api });
  const endpoints = new ServiceEndpoints(PRIMARY_NODE);
  endpoints.setNodeList([PRIMARY_NODE, BACKUP_NODE]);
  const opener = fakeSocketOpener();
  const reloadApp = vi.fn();
  const notifyChatMessage = vi.fn();
  const stop = startGatewayConnection({
    store,
    endpoints,
    openSocket: opener.open,
    token: () => 'token-1',
    reloadApp,
    notifyChatMessage,
  });

  /** Signs the user in and takes the new connection to the live state; returns its socket. */
  function signInLive(user: CurrentUser = ME) {
    store.getState().setCurrentUser(user);
    const socket = opener.latest();
    socket.accept();
    socket.deliver({ type: 'Identified' });
    return socket;
  }

  return { store, endpoints, opener, reloadApp, notifyChatMessage, stop, signInLive };
}
