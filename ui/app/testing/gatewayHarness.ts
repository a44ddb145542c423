import { vi } from 'vitest';
import { handleFrame } from '../gateway/frameHandlers';
import { startGatewayConnection } from '../../core/gateway/gatewayConnection';
import { ServiceEndpoints } from '../../core/service/endpoints';
import type { ServiceApi } from '../../core/service/serviceApi';
import type { CurrentUser } from '../../core/store/records';
import { fakeSocketOpener } from '../../core/testing/fakeGatewaySocket';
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
    handleFrame,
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
