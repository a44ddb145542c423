import { useEffect, useEffectEvent, useId, useState, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import './Dialog.css';

export interface DialogProps {
  title: string;
  /** Called on Escape and on a click beside the dialog. */
  onClose: () => void;
  children: ReactNode;
}

/**
 * A modal dialog over a dimmed window: a titled card in the middle, closed with Escape or a
 * click beside it. The content brings its own fields and buttons.
 */
export function Dialog({ title, onClose, children }: DialogProps) {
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
      <div className="dialog" role="dialog" aria-modal="true" aria-labelledby={titleId}>
        <h2 id={titleId} className="dialog__title">
          {title}
        </h2>
        {children}
      </div>
    </div>,
    document.body,
  );
}
