import type { TokenVault } from './tokenVault';
import { TokenKeeper } from './tokenKeeper';

const LEGACY_KEY = 'zephro-token';

/** A vault in memory whose writes can be made to fail. */
class MemoryVault implements TokenVault {
  failWrites = false;
  writes: (string | null)[] = [];
  read = vi.fn(async (): Promise<string | null> => this.stored);

  constructor(public stored: string | null = null) {}

  async write(token: string | null): Promise<void> {
    await Promise.resolve();
    if (this.failWrites) throw new Error('credential store locked');
    this.writes.push(token);
    this.stored = token;
  }
}

function memoryVault(stored: string | null = null) {
  return new MemoryVault(stored);
}

afterEach(() => {
  localStorage.clear();
  vi.restoreAllMocks();
});

describe('loading', () => {
  it.each([
    ['nothing stored', null, null, null, null],
    ['a token in the vault', 'vault-tok', null, 'vault-tok', 'vault-tok'],
    ['a clear-text token only', null, 'old-tok', 'old-tok', 'old-tok'],
    ['both, the vault winning', 'vault-tok', 'old-tok', 'vault-tok', 'vault-tok'],
  ])('with %s', async (_case, inVault, inLocalStorage, loaded, vaultAfter) => {
    const vault = memoryVault(inVault);
    if (inLocalStorage) localStorage.setItem(LEGACY_KEY, inLocalStorage);
    const keeper = new TokenKeeper(() => vault);

    await expect(keeper.load()).resolves.toBe(loaded);

    expect(keeper.get()).toBe(loaded);
    expect(vault.stored).toBe(vaultAfter);
    expect(localStorage.getItem(LEGACY_KEY)).toBeNull();
  });

  it('keeps the clear-text token where it is when the vault cannot take it', async () => {
    const vault = memoryVault();
    vault.failWrites = true;
    localStorage.setItem(LEGACY_KEY, 'old-tok');
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const keeper = new TokenKeeper(() => vault);

    await expect(keeper.load()).resolves.toBe('old-tok');

    expect(localStorage.getItem(LEGACY_KEY)).toBe('old-tok');
    expect(JSON.stringify(error.mock.calls)).not.toContain('old-tok');
  });

  it('treats an unreadable vault as empty', async () => {
    const vault = memoryVault();
    vault.read.mockRejectedValue(new Error('no database'));
    vi.spyOn(console, 'error').mockImplementation(() => undefined);

    await expect(new TokenKeeper(() => vault).load()).resolves.toBeNull();
  });

  it('lets a sign-in made while loading win over the token read', async () => {
    const vault = memoryVault('stale-tok');
    let finishRead: () => void = () => undefined;
    vault.read.mockImplementation(
      () => new Promise((resolve) => (finishRead = () => resolve('stale-tok'))),
    );
    const keeper = new TokenKeeper(() => vault);

    const loading = keeper.load();
    await keeper.set('fresh-tok');
    finishRead();

    await expect(loading).resolves.toBe('fresh-tok');
    expect(vault.stored).toBe('fresh-tok');
  });
});

describe('storing', () => {
  it('answers from memory at once and writes in call order', async () => {
    const vault = memoryVault();
    const keeper = new TokenKeeper(() => vault);

    const first = keeper.set('tok-1');
    expect(keeper.get()).toBe('tok-1');
    const second = keeper.set('');
    expect(keeper.get()).toBeNull();
    await Promise.all([first, second]);

    expect(vault.writes).toEqual(['tok-1', null]);
  });

  it.each([null, undefined, ''])('removes the token when given %j', async (empty) => {
    const vault = memoryVault('tok');
    const keeper = new TokenKeeper(() => vault);

    await keeper.set(empty);

    expect(vault.stored).toBeNull();
  });

  it('holds a new token at once while the vault is still busy with it', async () => {
    const vault = memoryVault();
    let finishWrite: () => void = () => undefined;
    vi.spyOn(vault, 'write').mockImplementation(
      () => new Promise<void>((resolve) => (finishWrite = resolve)),
    );
    const keeper = new TokenKeeper(() => vault);

    const storing = keeper.set('tok');
    await Promise.resolve();

    expect(keeper.get()).toBe('tok');
    finishWrite();
    await expect(storing).resolves.toBe(true);
  });

  it('reports a token the vault refused once, without the token, and goes on', async () => {
    const vault = memoryVault();
    vault.failWrites = true;
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const notSaved = vi.fn();
    const keeper = new TokenKeeper(() => vault, notSaved);

    await expect(keeper.set('secret-tok')).resolves.toBe(false);
    expect(keeper.get()).toBe('secret-tok');
    expect(notSaved).toHaveBeenCalledOnce();
    vault.failWrites = false;
    await expect(keeper.set('next-tok')).resolves.toBe(true);

    expect(notSaved).toHaveBeenCalledOnce();
    expect(error).toHaveBeenCalledOnce();
    expect(JSON.stringify(error.mock.calls)).not.toContain('secret-tok');
    expect(vault.stored).toBe('next-tok');
  });

  it.each([
    ['a removal', async (keeper: TokenKeeper) => keeper.set(null)],
    [
      'moving a clear-text token',
      async (keeper: TokenKeeper) => {
        localStorage.setItem(LEGACY_KEY, 'old-tok');
        await keeper.load();
      },
    ],
  ])('does not tell the user about %s that failed: nothing was lost', async (_case, act) => {
    const vault = memoryVault();
    vault.failWrites = true;
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const notSaved = vi.fn();

    await act(new TokenKeeper(() => vault, notSaved));

    expect(notSaved).not.toHaveBeenCalled();
  });
});

describe('the note of a stored token', () => {
  const HINT_KEY = 'zephro-token-stored';
  const note = () => localStorage.getItem(HINT_KEY);

  it.each([
    // case, note before, in the vault, clear-text token, vault read, note after, loaded
    ['nothing noted, nothing stored', null, null, null, true, 'no', null],
    ['nothing noted, a token stored', null, 'tok', null, true, 'yes', 'tok'],
    ['"no" noted', 'no', null, null, false, 'no', null],
    ['"yes" noted, the vault emptied elsewhere', 'yes', null, null, true, 'yes', null],
    ['"no" noted beside a clear-text token', 'no', null, 'old-tok', true, 'yes', 'old-tok'],
  ])('loading with %s', async (_case, before, inVault, legacy, reads, after, loaded) => {
    if (before) localStorage.setItem(HINT_KEY, before);
    if (legacy) localStorage.setItem(LEGACY_KEY, legacy);
    const vault = memoryVault(inVault);
    const keeper = new TokenKeeper(() => vault);

    await expect(keeper.load()).resolves.toBe(loaded);

    expect(vault.read).toHaveBeenCalledTimes(reads ? 1 : 0);
    expect(note()).toBe(after);
  });

  it('notes nothing when the vault could not be read', async () => {
    const vault = memoryVault();
    vault.read.mockRejectedValue(new Error('no database'));
    vi.spyOn(console, 'error').mockImplementation(() => undefined);

    await new TokenKeeper(() => vault).load();

    expect(note()).toBeNull();
  });

  it('notes "yes" before a token is written and "no" once it is removed', async () => {
    const vault = memoryVault();
    let finishWrite: () => void = () => undefined;
    const write = vi
      .spyOn(vault, 'write')
      .mockImplementation(() => new Promise<void>((resolve) => (finishWrite = resolve)));
    const keeper = new TokenKeeper(() => vault);

    const storing = keeper.set('tok');
    expect(note()).toBe('yes');
    await vi.waitFor(() => expect(write).toHaveBeenCalled());
    finishWrite();
    await storing;

    write.mockResolvedValue(undefined);
    await keeper.set(null);
    expect(note()).toBe('no');
    expect(keeper.storedHint()).toBe('no');
  });

  it('keeps "yes" when a sign-in follows a removal that is still being written', async () => {
    const vault = memoryVault('tok');
    const keeper = new TokenKeeper(() => vault);

    await Promise.all([keeper.set(null), keeper.set('next-tok')]);

    expect(vault.stored).toBe('next-tok');
    expect(note()).toBe('yes');
  });

  it('keeps "yes" when the removal failed', async () => {
    const vault = memoryVault('tok');
    const keeper = new TokenKeeper(() => vault);
    await keeper.set('tok');
    vault.failWrites = true;
    vi.spyOn(console, 'error').mockImplementation(() => undefined);

    await keeper.set(null);

    expect(note()).toBe('yes');
  });
});
