export type AvatarShape = 'circle' | 'rounded';

/** Pixel measures of an avatar element of a given size, all derived from that size. */
export interface AvatarGeometry {
  /** Outer size of the element: the picture plus the ring on both sides. */
  outer: number;
  /** Ring thickness; 0 without a frame. */
  ring: number;
  /** Dark gap between ring and picture; 0 without a frame. */
  gap: number;
  /** Corner radius of the picture; undefined means fully round. */
  radius: number | undefined;
  initialsFontSize: number;
  dotDiameter: number;
  dotBorder: number;
  dotInset: number;
}

export function avatarGeometry(size: number, framed: boolean, shape: AvatarShape): AvatarGeometry {
  const ring = framed ? Math.max(2, Math.round(size * (size <= 24 ? 0.1 : 0.075))) : 0;
  return {
    outer: size + 2 * ring,
    ring,
    gap: framed ? Math.max(1, Math.round(size * 0.03)) : 0,
    radius: shape === 'rounded' ? Math.max(8, Math.round(size * 0.18)) : undefined,
    initialsFontSize: Math.max(9, Math.round(size * 0.34)),
    dotDiameter: Math.max(8, Math.round(size * 0.26)),
    dotBorder: Math.max(2, Math.round(size * 0.05)),
    dotInset: Math.max(0, Math.round(size * 0.02)),
  };
}

/** The two characters shown when there is no picture: the name's first two, upper-cased. */
export function avatarInitials(name: string): string {
  const initials = Array.from(name.trim()).slice(0, 2).join('').toUpperCase();
  return initials === '' ? '?' : initials;
}
