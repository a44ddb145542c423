import { invokeHost, isInsideHost, listenHost } from '../../core/host/bridge';
import type { HostUpdateDownload } from '../../core/host/hostCatalogue';

/** A newer release, as the update dialog shows it. */
export interface UpdateInfo {
  version: string;
  /** The release notes; absent when there are none. */
  body?: string;
  date: string;
}

/** Percentage 0–100, bytes received so far, total bytes (0 when unknown). */
export type UpdateProgress = (percent: number, received: number, total: number) => void;

/** Asks the host for a newer release; nothing outside the host, when none or when it fails. */
export async function checkForUpdate(): Promise<UpdateInfo | undefined> {
  if (!isInsideHost()) return undefined;
  try {
    const release = await invokeHost('check_for_update');
    if (!release) return undefined;
    return {
      version: release.version,
      date: release.pub_date,
      ...(release.notes ? { body: release.notes } : {}),
    };
  } catch (error) {
    console.error('[updater] check failed:', error);
    return undefined;
  }
}

/**
 * Checks once more, then has the host download, verify and install the offered release,
 * reporting progress. Rejects with the reason shown to the user.
 */
export async function downloadAndInstall(onProgress: UpdateProgress): Promise<void> {
  const update = await checkForUpdate();
  if (!update) throw new Error('Обновление не найдено');
  const unlisten = listenHost('zephro-update-download', progressCounter(onProgress));
  try {
    await invokeHost('install_update', { version: update.version });
  } finally {
    unlisten();
  }
}

/** Asks the host to start the application again; rejects when it cannot. */
export async function restartApp(): Promise<void> {
  await invokeHost('restart_app');
}

/** Turns the host's download events into progress reports. */
export function progressCounter(onProgress: UpdateProgress): (event: HostUpdateDownload) => void {
  let total = 0;
  let received = 0;
  return (download) => {
    switch (download.event) {
      case 'Started':
        total = byteCount(download.contentLength);
        onProgress(0, 0, total);
        break;
      case 'Progress':
        received += byteCount(download.chunkLength);
        onProgress(total > 0 ? Math.min(100, (received / total) * 100) : 0, received, total);
        break;
      case 'Finished':
        if (total > 0) onProgress(100, total, total);
        else onProgress(100, received, received);
        break;
    }
  };
}

function byteCount(value: unknown): number {
  return typeof value === 'number' && Number.isFinite(value) && value > 0 ? value : 0;
}
