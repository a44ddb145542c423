import { useEffect, useState } from 'react';
import { callHost, isInsideHost } from '../../core/host/bridge';
import { Dialog } from '../../core/widgets/Dialog';
import { Spinner } from '../../core/widgets/Spinner';
import { dismissUpdatesForSession } from './dismissal';
import { checkForUpdate, downloadAndInstall, restartApp, type UpdateInfo } from './updateClient';
import './UpdateDialog.css';

type Phase = 'checking' | 'available' | 'downloading' | 'installing' | 'none';

const RESTART_DELAY_MS = 900;

export interface UpdateDialogProps {
  onClose: () => void;
  /** Where a failed restart request ends: a fresh page. */
  reloadPage?: () => void;
}

/** The update dialog: its own check, the offer, the download with its progress, the restart. */
export function UpdateDialog({
  onClose,
  reloadPage = () => window.location.reload(),
}: UpdateDialogProps) {
  const [phase, setPhase] = useState<Phase>('checking');
  const [update, setUpdate] = useState<UpdateInfo>();
  const [currentVersion, setCurrentVersion] = useState('');
  const [percent, setPercent] = useState(0);
  const [error, setError] = useState('');

  useEffect(() => {
    let active = true;
    void (async () => {
      if (!isInsideHost()) {
        setPhase('none');
        return;
      }
      const version = await callHost('get_app_version');
      if (!active) return;
      if (typeof version === 'string') setCurrentVersion(version);
      const offered = await checkForUpdate();
      if (!active) return;
      setUpdate(offered);
      setPhase(offered ? 'available' : 'none');
    })();
    return () => {
      active = false;
    };
  }, []);

  const install = async () => {
    setPhase('downloading');
    setError('');
    setPercent(0);
    try {
      await downloadAndInstall((progress) => setPercent(Math.round(progress)));
    } catch (failure) {
      const message = failure instanceof Error ? failure.message : '';
      setError(message || 'Не удалось загрузить обновление');
      setPhase('available');
      return;
    }
    setPhase('installing');
    setTimeout(() => {
      restartApp().catch(reloadPage);
    }, RESTART_DELAY_MS);
  };

  const later = () => {
    dismissUpdatesForSession();
    onClose();
  };

  return (
    <Dialog title="Обновление" onClose={onClose}>
      <div className="update-dialog__corner">
        <button
          type="button"
          className="update-dialog__close"
          aria-label="Закрыть"
          title="Закрыть"
          onClick={onClose}
        >
          ×
        </button>
      </div>
      {phase === 'checking' && (
        <div className="update-dialog__row">
          <Spinner label="Проверяем наличие обновлений…" />
          <p className="dialog__text">Проверяем наличие обновлений…</p>
        </div>
      )}
      {phase === 'available' && update && (
        <>
          <p className="update-dialog__headline">Доступна новая версия v{update.version}</p>
          <p className="dialog__text">Текущая версия: v{currentVersion || '?'}</p>
          {update.body && <div className="update-dialog__notes">{update.body}</div>}
          {error && (
            <p className="dialog__error" role="alert">
              {error}
            </p>
          )}
          <div className="dialog__buttons">
            <button type="button" className="dialog__button" onClick={later}>
              Позже
            </button>
            <button
              type="button"
              className="dialog__button dialog__button--primary"
              onClick={() => void install()}
            >
              Обновить сейчас
            </button>
          </div>
        </>
      )}
      {phase === 'downloading' && (
        <>
          <p className="dialog__text">Скачиваем обновление…</p>
          <p className="update-dialog__percent">{percent}%</p>
          <div
            className="update-dialog__bar"
            role="progressbar"
            aria-label="Скачиваем обновление…"
            aria-valuemin={0}
            aria-valuemax={100}
            aria-valuenow={percent}
          >
            <div className="update-dialog__fill" style={{ width: `${percent}%` }} />
          </div>
        </>
      )}
      {phase === 'installing' && (
        <div className="update-dialog__row">
          <Spinner label="Обновление установлено, перезапускаем…" />
          <p className="dialog__text">Обновление установлено, перезапускаем…</p>
        </div>
      )}
      {phase === 'none' && (
        <>
          <p className="update-dialog__headline">У вас установлена последняя версия</p>
          {currentVersion && <p className="dialog__text">v{currentVersion}</p>}
          <div className="dialog__buttons">
            <button
              type="button"
              className="dialog__button dialog__button--primary"
              onClick={onClose}
            >
              Ок
            </button>
          </div>
        </>
      )}
    </Dialog>
  );
}
