import { useEffect, useEffectEvent, useId, useState, type ReactNode } from 'react';
import { X } from 'lucide-react';
import { createPortal } from 'react-dom';
import './Dialog.css';

export interface DialogProps {
  title: string;
  /** Called on Escape and on a click beside the dialog. */
  onClose: () => void;
  /** Draws a close button beside the title. */
  closeButton?: boolean;
  /** Wider card, for dialogs with tabs or lists. */
  wide?: boolean;
  children: ReactNode;
}

/**
 * A modal dialog over a dimmed window: a titled card in the middle, closed with Escape or a
 * click beside it. The content brings its own fields and buttons.
 */
export function Dialog({
  title,
  onClose,
  closeButton = false,
  wide = false,
  children,
}: DialogProps) {
  const titleId = useId();

  // Whatever had the focus before the dialog took it gets it back when the dialog goes.
  const [opener] = useState(() => document.activeElement);
  useEffect(
    () => () => {
      if (opener instanceof HTMLElement && opener.isConnected) opener.focus();
    },
    [opener],
  );

  // Escape closes the dialog wherever the focus is; a pop-over inside it that handles its own
  // Escape stops the key before it gets here.
  const closeOnEscape = useEffectEvent((event: KeyboardEvent) => {
    if (event.key === 'Escape') onClose();
  });
  useEffect(() => {
    const listener = (event: KeyboardEvent) => closeOnEscape(event);
    document.addEventListener('keydown', listener);
    return () => document.removeEventListener('keydown', listener);
  }, []);

  return createPortal(
    <div
      className="dialog-scrim"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div
        className={wide ? 'dialog dialog--wide' : 'dialog'}
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
      >
        <div className="dialog__head">
          <h2 id={titleId} className="dialog__title">
            {title}
          </h2>
          {closeButton && (
            <button
              type="button"
              className="dialog__close"
              aria-label="Закрыть"
              title="Закрыть"
              onClick={onClose}
            >
              <X size={18} aria-hidden="true" />
            </button>
          )}
        </div>
        {children}
      </div>
    </div>,
    document.body,
  );
}
