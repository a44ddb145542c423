import { createCoreStore } from './coreStore';
import { addFeatureSlices, hasFeatureSlices } from './featureSlices';
import { fakeApi, memoryStorage } from '../testing/testStore';
import { PERSISTED_STORE_KEY, PERSISTED_STORE_VERSION } from './persistedState';

describe('the features’ actions added to a store made without them', () => {
  const savedState = () =>
    memoryStorage({
      [PERSISTED_STORE_KEY]: JSON.stringify({
        state: { theme: 'light', micMuted: true, userVolumes: { u2: 0.5 } },
        version: PERSISTED_STORE_VERSION,
      }),
    });

  it('come once, leave saved fields as they were, and outlive signing out', () => {
    const store = createCoreStore({ api: fakeApi(), storage: savedState() });
    expect(store.getState().addMessage).toBeUndefined();
    expect(hasFeatureSlices(store)).toBe(false);

    addFeatureSlices(store);
    const { addMessage, setUserVolume } = store.getState();
    expect(typeof addMessage).toBe('function');
    expect(hasFeatureSlices(store)).toBe(true);
    expect(store.getState()).toMatchObject({
      theme: 'light',
      micMuted: true,
      userVolumes: { u2: 0.5 },
    });
    addFeatureSlices(store);
    expect(store.getState().addMessage).toBe(addMessage);

    store
      .getState()
      .startSession({ id: 'u1', name: 'Ann', avatar: '', avatarFrame: '', banner: '' }, 'занят');
    store.getState().endSession();
    expect(store.getState()).toMatchObject({ currentUser: null, myCustomStatus: '' });
    expect(store.getState().addMessage).toBe(addMessage);
    expect(store.getState().setUserVolume).toBe(setUserVolume);
  });
});
