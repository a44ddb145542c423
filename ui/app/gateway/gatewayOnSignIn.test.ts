import { startGatewayConnection } from '../../core/gateway/gatewayConnection';
import { ServiceEndpoints } from '../../core/service/endpoints';
import { createTestStore } from '../testing/testStore';
import { startGatewayOnSignIn } from './gatewayOnSignIn';

const stopConnection = vi.fn();
vi.mock('../../core/gateway/gatewayConnection', () => ({
  startGatewayConnection: vi.fn(() => stopConnection),
}));

const user = { id: 'u1', name: 'Ann', avatar: '', avatarFrame: '', banner: '' };

function setUp(signedIn: boolean) {
  const store = createTestStore();
  if (signedIn) store.getState().setCurrentUser(user);
  const stop = startGatewayOnSignIn(store, new ServiceEndpoints('http://node.test'));
  // Lets the dynamic imports settle.
  const settle = () => vi.dynamicImportSettled();
  return { store, stop, settle };
}

afterEach(() => vi.clearAllMocks());

describe('the realtime connection started on sign-in', () => {
  it('is not loaded before a user signs in, then starts once and stays', async () => {
    const { store, settle } = setUp(false);
    await settle();
    expect(startGatewayConnection).not.toHaveBeenCalled();

    store.getState().setCurrentUser(user);
    await settle();
    expect(startGatewayConnection).toHaveBeenCalledTimes(1);

    store.getState().setCurrentUser(null);
    store.getState().setCurrentUser({ ...user, id: 'u2' });
    await settle();
    expect(startGatewayConnection).toHaveBeenCalledTimes(1);
    expect(stopConnection).not.toHaveBeenCalled();
  });

  it('starts at once for a user already signed in, and stops with the root', async () => {
    const { stop, settle } = setUp(true);
    await settle();
    expect(startGatewayConnection).toHaveBeenCalledTimes(1);

    stop();
    expect(stopConnection).toHaveBeenCalledTimes(1);
  });

  it('never starts when stopped before its code arrived', async () => {
    const { stop, settle } = setUp(true);
    stop();
    await settle();
    expect(startGatewayConnection).not.toHaveBeenCalled();
  });
});
