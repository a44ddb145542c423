import type { ReactNode } from 'react';

export interface MenuEntryProps {
  onChoose?(): void;
  danger?: boolean;
  disabled?: boolean;
  /** A smaller second line under the entry's text. */
  hint?: string;
  /** Makes the entry a tick box that reads as ticked or not. */
  checked?: boolean;
  /** Drawn before the text, such as a colour dot. */
  leading?: ReactNode;
  children: ReactNode;
}

/** One entry of the member context menu. */
export function MenuEntry({
  onChoose,
  danger = false,
  disabled = false,
  hint,
  checked,
  leading,
  children,
}: MenuEntryProps) {
  const classes = ['member-menu__entry'];
  if (danger) classes.push('member-menu__entry--danger');
  return (
    <button
      type="button"
      role={checked === undefined ? 'menuitem' : 'menuitemcheckbox'}
      aria-checked={checked}
      className={classes.join(' ')}
      disabled={disabled}
      onClick={onChoose}
    >
      {leading}
      <span className="member-menu__entry-text">
        {children}
        {hint && <span className="member-menu__entry-hint">{hint}</span>}
      </span>
      {checked && (
        <span className="member-menu__tick" aria-hidden="true">
          ✓
        </span>
      )}
    </button>
  );
}

export function MenuSeparator() {
  return <div className="member-menu__separator" role="separator" />;
}

/** A small heading over a group of entries. */
export function MenuHeading({ children }: { children: ReactNode }) {
  return <div className="member-menu__heading">{children}</div>;
}
