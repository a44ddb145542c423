import { useState, type CSSProperties, type MouseEvent } from 'react';
import { findAvatarFrame, frameGradient } from './avatarFrames';
import { avatarGeometry, avatarInitials, type AvatarShape } from './avatarGeometry';
import './Avatar.css';

export interface AvatarProps {
  /** Picture address; empty draws the initials. */
  src: string;
  name: string;
  size: number;
  /** Frame id; an empty or unknown id draws no ring. */
  frame?: string;
  shape?: AvatarShape;
  /** A green dot at the bottom right. Views that show a real status draw their own dot. */
  presence?: boolean;
  dimmed?: boolean;
  onClick?: (event: MouseEvent<HTMLElement>) => void;
  onContextMenu?: (event: MouseEvent<HTMLElement>) => void;
  className?: string;
}

/** A user's or server's picture with its optional frame, as every list and card draws it. */
export function Avatar({
  src,
  name,
  size,
  frame,
  shape = 'circle',
  presence = false,
  dimmed = false,
  onClick,
  onContextMenu,
  className,
}: AvatarProps) {
  // A picture that failed is never asked for again while this element lives, even when the
  // address comes back after another one.
  const [failed, setFailed] = useState<ReadonlySet<string>>(() => new Set());
  const frameEntry = findAvatarFrame(frame);
  const geometry = avatarGeometry(size, frameEntry !== undefined, shape);
  const radius = geometry.radius === undefined ? '50%' : `${geometry.radius}px`;
  const showPicture = src !== '' && !failed.has(src);

  const classes = ['avatar'];
  if (frameEntry?.animated) classes.push('avatar--spinning');
  if (dimmed) classes.push('avatar--dimmed');
  if (onClick) classes.push('avatar--clickable');
  if (className) classes.push(className);

  const pictureStyle: CSSProperties = {
    inset: geometry.ring,
    borderRadius: radius,
    boxShadow: geometry.gap > 0 ? `0 0 0 ${geometry.gap}px var(--avatar-gap)` : undefined,
  };

  return (
    <span
      className={classes.join(' ')}
      style={{ width: geometry.outer, height: geometry.outer }}
      onClick={onClick}
      onContextMenu={onContextMenu}
      role={onClick ? 'button' : undefined}
      tabIndex={onClick ? 0 : undefined}
      aria-label={name || undefined}
      data-frame={frameEntry?.id}
    >
      {frameEntry && (
        <span
          className="avatar__ring"
          style={{ background: frameGradient(frameEntry), borderRadius: radius }}
        />
      )}
      <span className="avatar__picture" style={pictureStyle}>
        {showPicture ? (
          <img
            src={src}
            alt=""
            draggable={false}
            loading="lazy"
            onError={() => setFailed((before) => new Set(before).add(src))}
          />
        ) : (
          <span className="avatar__initials" style={{ fontSize: geometry.initialsFontSize }}>
            {avatarInitials(name)}
          </span>
        )}
      </span>
      {presence && (
        <span
          className="avatar__dot"
          style={{
            width: geometry.dotDiameter,
            height: geometry.dotDiameter,
            borderWidth: geometry.dotBorder,
            right: geometry.dotInset,
            bottom: geometry.dotInset,
          }}
        />
      )}
    </span>
  );
}
