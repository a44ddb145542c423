import type { ReactNode } from 'react';

/**
 * A button showing only an icon: its label is both the tooltip and the accessible name;
 * `pressed` makes it a toggle.
 */
export function IconButton({
  label,
  className,
  pressed,
  onClick,
  children,
}: {
  label: string;
  className: string;
  pressed?: boolean;
  onClick(): void;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      className={className}
      aria-pressed={pressed}
      aria-label={label}
      title={label}
      onClick={onClick}
    >
      {children}
    </button>
  );
}
