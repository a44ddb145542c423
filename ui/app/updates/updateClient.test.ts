import { installFakeHost, removeFakeHost } from '../../core/testing/fakeHost';
import type { HostUpdateDownload } from '../../core/host/hostCatalogue';
import { checkForUpdate, downloadAndInstall, progressCounter } from './updateClient';

const release = { version: '0.7.23', notes: 'Faster start', pub_date: '2025-03-01T12:00:00Z' };

afterEach(() => {
  removeFakeHost();
  vi.restoreAllMocks();
});

describe('check', () => {
  it.each([
    [
      'a release with notes',
      release,
      { version: '0.7.23', body: 'Faster start', date: release.pub_date },
    ],
    [
      'a release without notes',
      { ...release, notes: '' },
      { version: '0.7.23', date: release.pub_date },
    ],
    ['no release', null, undefined],
  ])('answers %s', async (_case, answer, expected) => {
    installFakeHost(() => Promise.resolve(answer));
    await expect(checkForUpdate()).resolves.toEqual(expected);
  });

  it('answers nothing outside the host, and logs a failed check', async () => {
    await expect(checkForUpdate()).resolves.toBeUndefined();

    installFakeHost(() => Promise.reject(new Error('manifest unreachable')));
    const log = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    await expect(checkForUpdate()).resolves.toBeUndefined();
    expect(log).toHaveBeenCalledWith('[updater] check failed:', expect.any(Error));
  });
});

describe('progress', () => {
  const started = (contentLength?: number): HostUpdateDownload =>
    contentLength === undefined ? { event: 'Started' } : { event: 'Started', contentLength };
  const progress = (chunkLength: number): HostUpdateDownload => ({
    event: 'Progress',
    chunkLength,
  });
  const finished: HostUpdateDownload = { event: 'Finished' };

  it.each([
    [
      'a known size',
      [started(1000), progress(250), progress(500), finished],
      [
        [0, 0, 1000],
        [25, 250, 1000],
        [75, 750, 1000],
        [100, 1000, 1000],
      ],
    ],
    [
      'no size: 0 until the end',
      [started(), progress(300), progress(300), finished],
      [
        [0, 0, 0],
        [0, 300, 0],
        [0, 600, 0],
        [100, 600, 600],
      ],
    ],
    [
      'more bytes than announced: capped at 100',
      [started(100), progress(80), progress(80), finished],
      [
        [0, 0, 100],
        [80, 80, 100],
        [100, 160, 100],
        [100, 100, 100],
      ],
    ],
  ])('reports %s', (_case, events, reports) => {
    const report = vi.fn();
    const count = progressCounter(report);
    events.forEach(count);
    expect(report.mock.calls).toEqual(reports);
  });
});

describe('download and install', () => {
  it('installs the release the host offers, following its download events', async () => {
    const host = installFakeHost(async (command) => {
      if (command === 'check_for_update') return release;
      host.emit('zephro-update-download', { event: 'Started', contentLength: 10 });
      host.emit('zephro-update-download', { event: 'Progress', chunkLength: 10 });
      host.emit('zephro-update-download', { event: 'Finished' });
      return null;
    });
    const report = vi.fn();

    await downloadAndInstall(report);

    expect(host.invoke).toHaveBeenLastCalledWith('install_update', { version: '0.7.23' });
    expect(report.mock.calls.at(-1)).toEqual([100, 10, 10]);
  });

  it('fails with "Обновление не найдено" when the release was withdrawn', async () => {
    const host = installFakeHost(() => Promise.resolve(null));
    await expect(downloadAndInstall(vi.fn())).rejects.toThrow('Обновление не найдено');
    expect(host.invoke).not.toHaveBeenCalledWith('install_update', expect.anything());
  });

  it("fails with the host's reason", async () => {
    installFakeHost((command) =>
      command === 'check_for_update'
        ? Promise.resolve(release)
        : Promise.reject(new Error('Подпись обновления не прошла проверку')),
    );
    await expect(downloadAndInstall(vi.fn())).rejects.toThrow('Подпись обновления');
  });
});
