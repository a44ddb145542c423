import type { UserReply } from '../../core/service/api/accounts';
import { RequestError } from '../../core/service/requestError';
import { createTestStore } from '../testing/testStore';
import { generatedAvatarUrl } from '../../core/generatedAvatar';
import { server } from '../../core/testing/records';
import { runStartupSignInCheck } from './startupSignInCheck';

type MeAnswer = UserReply | Error | Promise<UserReply>;

/**
 * A check against a service whose `me` gives the listed answers in turn; `asked`, when given,
 * is the answer the page asked for before the check started.
 */
function setUp(
  storedToken: string | null,
  answers: MeAnswer[] = [],
  asked?: UserReply | Error | null,
) {
  const me = vi.fn(() => {
    const answer = answers.shift() ?? new RequestError('Failed to fetch');
    if (answer instanceof Error) return Promise.reject(answer);
    return answer instanceof Promise ? answer : Promise.resolve(answer);
  });
  const getFriends = vi.fn(() => Promise.resolve({ friends: [] }));
  const getServerInvites = vi.fn(() => Promise.resolve({ invites: [] }));
  const store = createTestStore({
    api: { me, getFriends, getServerInvites, getFriendRequests: () => Promise.resolve({}) },
  });
  const token = {
    load: vi.fn(() => Promise.resolve(storedToken)),
    set: vi.fn(() => Promise.resolve()),
  };
  let cancelled = false;
  const done = vi.fn();
  // What the store held each time the check told its outcome.
  const outcomes: (string | null)[] = [];
  const run = () =>
    runStartupSignInCheck({
      api: { me, login: vi.fn(), register: vi.fn() },
      token,
      storedTokenReply:
        asked === undefined
          ? undefined
          : () => (asked instanceof Error ? Promise.reject(asked) : Promise.resolve(asked)),
      store,
      wait: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
      isCancelled: () => cancelled,
      onOutcome: () => outcomes.push(store.getState().currentUser?.id ?? null),
    }).then(done);
  return {
    me,
    getFriends,
    getServerInvites,
    store,
    token,
    done,
    outcomes,
    run,
    cancel: () => {
      cancelled = true;
    },
  };
}

const user = {
  id: 'u1',
  nickname: 'Ann',
  avatar: 'https://cdn.example/ann.png',
  customStatus: 'в отпуске',
};

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('start-up sign-in check', () => {
  it.each([
    ['no stored token', null, [], null],
    ['a token the service accepts', 't0ken', [{ user }], 'u1'],
    ['a token the service refuses', 't0ken', [new RequestError('Неверный токен', 401)], null],
  ] as const)(
    'tells its outcome once, as it is applied, with %s',
    async (_case, stored, answers, userId) => {
      const check = setUp(stored, [...answers]);
      await check.run();

      expect(check.outcomes).toEqual([userId]);
    },
  );

  it('asks nothing of the service without a stored token', async () => {
    const check = setUp(null);
    await check.run();

    expect(check.me).not.toHaveBeenCalled();
    expect(check.store.getState().currentUser).toBeNull();
    expect(check.done).toHaveBeenCalled();
  });

  it('restores the user, the custom status, and loads friends and invitations', async () => {
    const check = setUp('t0ken', [{ user: { ...user, avatarFrame: 'gold', banner: 'b.png' } }]);
    await check.run();

    const state = check.store.getState();
    expect(state.currentUser).toEqual({
      id: 'u1',
      name: 'Ann',
      avatar: 'https://cdn.example/ann.png',
      avatarFrame: 'gold',
      banner: 'b.png',
    });
    expect(state.myCustomStatus).toBe('в отпуске');
    expect(check.getFriends).toHaveBeenCalled();
    expect(check.getServerInvites).toHaveBeenCalled();
    expect(check.token.set).not.toHaveBeenCalled();
  });

  it('shows an account without nickname or avatar as "Unknown" with its generated avatar', async () => {
    const check = setUp('t0ken', [{ user: { id: 'u1', nickname: '', avatar: '' } }]);
    await check.run();

    expect(check.store.getState().currentUser).toEqual({
      id: 'u1',
      name: 'Unknown',
      avatar: generatedAvatarUrl('Unknown'),
      avatarFrame: '',
      banner: '',
    });
    expect(check.store.getState().myCustomStatus).toBe('');
  });

  it.each([401, 403])('forgets a token the service refuses with %i', async (status) => {
    const check = setUp('t0ken', [new RequestError('Неверный токен', status)]);
    check.store.setState({ servers: [server('s1')], theme: 'light' });
    await check.run();

    expect(check.me).toHaveBeenCalledTimes(1);
    expect(check.token.set).toHaveBeenCalledWith(null);
    expect(check.store.getState()).toMatchObject({
      currentUser: null,
      servers: [],
      theme: 'light',
    });
  });

  it('tries four times, 1200, 2400 and 3600 ms apart, then gives up keeping the token', async () => {
    const check = setUp('t0ken');
    void check.run();

    const callsAt = async (ms: number) => {
      await vi.advanceTimersByTimeAsync(ms);
      return check.me.mock.calls.length;
    };
    expect(await callsAt(0)).toBe(1);
    expect(await callsAt(1199)).toBe(1);
    expect(await callsAt(1)).toBe(2);
    expect(await callsAt(2399)).toBe(2);
    expect(await callsAt(1)).toBe(3);
    expect(await callsAt(3599)).toBe(3);
    expect(check.done).not.toHaveBeenCalled();
    expect(await callsAt(1)).toBe(4);

    expect(check.done).toHaveBeenCalled();
    expect(await callsAt(60_000)).toBe(4);
    expect(check.token.set).not.toHaveBeenCalled();
    expect(check.store.getState().currentUser).toBeNull();
  });

  it('retries other failures, a reply without a user among them, until one succeeds', async () => {
    const check = setUp('t0ken', [new RequestError('Ошибка 502', 502), {}, { user }]);
    void check.run();
    await vi.advanceTimersByTimeAsync(1200 + 2400);

    expect(check.me).toHaveBeenCalledTimes(3);
    expect(check.store.getState().currentUser?.id).toBe('u1');
    expect(check.token.set).not.toHaveBeenCalled();
  });

  it.each([
    ['an accepted token', { user }, [], 0, 'u1', false],
    ['a refused token', new RequestError('Неверный токен', 401), [], 0, null, true],
    [
      'an unreachable service, asked again',
      new RequestError('Failed to fetch'),
      [{ user }],
      1,
      'u1',
      false,
    ],
    ['nothing asked', null, [{ user }], 1, 'u1', false],
  ] as const)(
    'takes the answer asked for before it started as its first attempt: %s',
    async (_case, asked, answers, meCalls, userId, forgotten) => {
      const check = setUp('t0ken', [...answers], asked);
      void check.run();
      await vi.advanceTimersByTimeAsync(1200);

      expect(check.me).toHaveBeenCalledTimes(meCalls);
      expect(check.outcomes).toEqual([userId]);
      expect(check.token.set).toHaveBeenCalledTimes(forgotten ? 1 : 0);
    },
  );

  it('applies nothing that arrives after the root was torn down', async () => {
    let refuse: (error: Error) => void = () => undefined;
    const pending = new Promise<UserReply>((_resolve, reject) => {
      refuse = reject;
    });
    const check = setUp('t0ken', [pending]);
    const running = check.run();
    await vi.advanceTimersByTimeAsync(0);
    expect(check.me).toHaveBeenCalled();
    check.cancel();
    refuse(new RequestError('Неверный токен', 401));
    await running;

    expect(check.token.set).not.toHaveBeenCalled();
    expect(check.done).toHaveBeenCalled();
  });
});
