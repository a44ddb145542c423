import { statusDotColor } from './presenceDisplay';

export interface StatusDotProps {
  status: string;
  /** Diameter in px. */
  size: number;
  /** The dot sits on the bottom right of an avatar, ringed in the page colour. */
  overlay?: boolean;
  /** Shown as the dot's tooltip. */
  title?: string;
}

/** A dot in the colour of a presence status; do-not-disturb is ringed so it reads without colour. */
export function StatusDot({ status, size, overlay = false, title }: StatusDotProps) {
  const classes = ['status-dot'];
  if (overlay) classes.push('status-dot--overlay');
  if (status === 'dnd') classes.push('status-dot--dnd');
  return (
    <span
      className={classes.join(' ')}
      style={{ width: size, height: size, background: statusDotColor(status) }}
      title={title}
      aria-hidden={title === undefined ? true : undefined}
    />
  );
}
