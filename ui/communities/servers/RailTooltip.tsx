import { useState, type ReactNode } from 'react';
import { createPortal } from 'react-dom';

/**
 * Shows a text beside the rail item while the pointer is over it or it has the focus. The
 * bubble lies over everything else, so the rail's own scrolling never clips it.
 */
export function RailTooltip({ text, children }: { text: string; children: ReactNode }) {
  const [anchor, setAnchor] = useState<DOMRect | null>(null);
  const show = (event: { currentTarget: HTMLElement }) =>
    setAnchor(event.currentTarget.getBoundingClientRect());
  const hide = () => setAnchor(null);

  return (
    <div
      className="rail-item"
      onMouseEnter={show}
      onMouseLeave={hide}
      onFocus={show}
      onBlur={hide}
      onClick={hide}
    >
      {children}
      {anchor &&
        createPortal(
          <div
            className="rail-tooltip"
            aria-hidden="true"
            style={{ top: anchor.top + anchor.height / 2, left: anchor.right + 12 }}
          >
            {text}
          </div>,
          document.body,
        )}
    </div>
  );
}
