import { useEffect, useRef, type RefObject } from 'react';
import { useUiText } from '../../core/i18n/uiText';
import type { PresenceStatus } from '../../core/store/records';
import { useAppState } from '../../core/store/storeContext';
import { StatusDot } from './StatusDot';

/** How long a custom status may be, in characters as typed. */
export const CUSTOM_STATUS_MAX_LENGTH = 60;

const STATUS_ROWS: readonly PresenceStatus[] = ['online', 'dnd', 'offline'];

export interface StatusMenuProps {
  /** Presses on this element (the control that toggles the menu) do not count as outside. */
  anchorRef: RefObject<HTMLElement | null>;
  onClose(): void;
}

/**
 * The pop-up above the user panel where the user sets a custom status and a status. Every
 * keystroke in the field is sent at once; a press outside the menu closes it.
 */
export function StatusMenu({ anchorRef, onClose }: StatusMenuProps) {
  const text = useUiText();
  const status = useAppState((state) => state.myStatus);
  const customStatus = useAppState((state) => state.myCustomStatus);
  const setMyStatus = useAppState((state) => state.setMyStatus);
  const setMyCustomStatus = useAppState((state) => state.setMyCustomStatus);
  const menuRef = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const pressOutside = (event: MouseEvent) => {
      const target = event.target as Node;
      if (menuRef.current?.contains(target) || anchorRef.current?.contains(target)) return;
      onClose();
    };
    const escape = (event: KeyboardEvent) => {
      if (event.key === 'Escape') onClose();
    };
    document.addEventListener('mousedown', pressOutside);
    document.addEventListener('keydown', escape);
    return () => {
      document.removeEventListener('mousedown', pressOutside);
      document.removeEventListener('keydown', escape);
    };
  }, [anchorRef, onClose]);

  return (
    <div ref={menuRef} className="status-menu" role="dialog" aria-label={text('setStatus')}>
      <h3 className="status-menu__title">{text('setStatus')}</h3>
      <input
        className="status-menu__field"
        type="text"
        aria-label="Кастомный статус"
        placeholder="Кастомный статус (например, в отпуске)"
        maxLength={CUSTOM_STATUS_MAX_LENGTH}
        value={customStatus}
        autoFocus
        onChange={(event) => setMyCustomStatus(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === 'Enter') onClose();
        }}
      />
      {customStatus !== '' && (
        <button type="button" className="status-menu__clear" onClick={() => setMyCustomStatus('')}>
          Убрать статус
        </button>
      )}
      <div className="status-menu__separator" role="separator" />
      <div role="radiogroup" aria-label={text('setStatus')}>
        {STATUS_ROWS.map((row) => (
          <button
            key={row}
            type="button"
            role="radio"
            aria-checked={row === status}
            className="status-menu__row"
            onClick={() => {
              setMyStatus(row);
              onClose();
            }}
          >
            <StatusDot status={row} size={10} />
            <span className="status-menu__row-text">{text(row)}</span>
            {row === status && (
              <span className="status-menu__check" aria-hidden="true">
                ✓
              </span>
            )}
          </button>
        ))}
      </div>
    </div>
  );
}
