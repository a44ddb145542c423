import { useState, type ReactNode } from 'react';
import { createPortal } from 'react-dom';

export interface RailButtonProps {
  /** Shown beside the button while it is pointed at or focused, and its accessible name. */
  label: string;
  /** The open item: a tall pill at the rail's edge marks it. */
  active?: boolean;
  className?: string;
  onClick: () => void;
  children: ReactNode;
}

/**
 * One item of the server rail with its tooltip. The tooltip lies over everything else, so the
 * rail's own scrolling never clips it.
 */
export function RailButton({
  label,
  active = false,
  className,
  onClick,
  children,
}: RailButtonProps) {
  const [anchor, setAnchor] = useState<DOMRect | null>(null);
  const show = (event: { currentTarget: HTMLElement }) =>
    setAnchor(event.currentTarget.getBoundingClientRect());
  const hide = () => setAnchor(null);

  const classes = ['rail-button'];
  if (active) classes.push('rail-button--active');
  if (className) classes.push(className);

  return (
    <div className="rail-item" onMouseEnter={show} onMouseLeave={hide}>
      <button
        type="button"
        className={classes.join(' ')}
        aria-label={label}
        aria-current={active ? 'page' : undefined}
        onFocus={show}
        onBlur={hide}
        onClick={() => {
          hide();
          onClick();
        }}
      >
        {children}
      </button>
      {anchor &&
        createPortal(
          <div
            className="rail-tooltip"
            aria-hidden="true"
            style={{ top: anchor.top + anchor.height / 2, left: anchor.right + 12 }}
          >
            {label}
          </div>,
          document.body,
        )}
    </div>
  );
}
