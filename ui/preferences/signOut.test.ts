import { memoryStorage, createTestStore } from '../app/testing/testStore';
import { getToken, setToken } from '../core/service/token';
import { PERSISTED_STORE_KEY } from '../app/store/persistedState';
import { installFakeHost, removeFakeHost, type FakeHost } from '../core/testing/fakeHost';
import { message, server } from '../core/testing/records';

const me = { id: 'u1', name: 'Аня', avatar: '', avatarFrame: '', banner: '' };

/** A store in the middle of a session: lists, history, read marks, a call and preferences. */
function signedInStore(logout: () => Promise<Record<string, unknown>>) {
  const storage = memoryStorage();
  const store = createTestStore({ api: { logout }, storage });
  store.setState({
    currentUser: me,
    servers: [server('s1')],
    activeServerId: 's1',
    activeRoom: 'c1',
    messagesByRoom: { c1: [message('m1', 'c1')] },
    lastRead: { c1: 900 },
    friendProfiles: [{ id: 'u2', name: 'Бо', avatar: '', avatarFrame: '' }],
    friendRequests: [{ id: 'u3', name: 'Вера', avatar: '', avatarFrame: '' }],
    myCustomStatus: 'на работе',
    userVolumes: { u2: 0.5 },
    voiceConnection: { serverId: 's1', roomId: 'v1' },
    deafened: true,
    theme: 'light',
    language: 'en',
    closeBehavior: 'exit',
  });
  store.getState().setAudioSettings({ micVolume: 150 });
  return { store, storage };
}

// The desktop host stands in for the credential store.
let host: FakeHost;
beforeEach(() => {
  host = installFakeHost();
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});
afterEach(() => {
  removeFakeHost();
  vi.restoreAllMocks();
});

it.each([
  ['the service revokes the token', () => Promise.resolve({})],
  ['the service cannot be reached', () => Promise.reject(new Error('Failed to fetch'))],
])('ends the session completely when %s', async (_case, answer) => {
  await setToken('tok-1');
  const tokensSent: (string | null)[] = [];
  const { store, storage } = signedInStore(() => {
    tokensSent.push(getToken());
    return answer();
  });

  await store.getState().signOut();

  expect(tokensSent).toEqual(['tok-1']);
  expect(getToken()).toBeNull();
  await vi.waitFor(() =>
    expect(host.invoke).toHaveBeenLastCalledWith('set_sign_in_token', { token: '' }),
  );
  const state = store.getState();
  expect(state).toMatchObject({
    currentUser: null,
    servers: [],
    activeServerId: null,
    activeRoom: null,
    messagesByRoom: {},
    lastRead: {},
    friendProfiles: [],
    friendRequests: [],
    myCustomStatus: '',
    userVolumes: {},
    voiceConnection: null,
    deafened: false,
  });
  // The computer's preferences stay for whoever signs in next.
  expect(state).toMatchObject({ theme: 'light', language: 'en', closeBehavior: 'exit' });
  expect(state.audioSettings.micVolume).toBe(150);
  // Nothing of the user's is left in the saved copy either.
  const saved = String(storage.items.get(PERSISTED_STORE_KEY));
  expect(saved).not.toContain('s1');
  expect(saved).not.toContain('m1');
  expect(saved).toContain('"theme":"light"');
});

it('signs out at once while the service has not answered yet', async () => {
  await setToken('tok-2');
  const { store } = signedInStore(() => new Promise(() => undefined));

  void store.getState().signOut();

  expect(store.getState().currentUser).toBeNull();
  expect(getToken()).toBeNull();
});
