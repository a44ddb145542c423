import type { ReactNode } from 'react';
import { Spinner } from '../../core/widgets/Spinner';

/** A small icon button of a settings row, named by its tooltip. */
export function IconAction({
  label,
  danger = false,
  disabled,
  onClick,
  children,
}: {
  label: string;
  danger?: boolean;
  disabled: boolean;
  onClick(): void;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      className={danger ? 'settings__icon settings__icon--danger' : 'settings__icon'}
      aria-label={label}
      title={label}
      disabled={disabled}
      onClick={onClick}
    >
      {children}
    </button>
  );
}

/** The busy mark of a tab while its list loads. */
export function TabLoading() {
  return (
    <div className="settings__loading">
      <Spinner />
    </div>
  );
}
