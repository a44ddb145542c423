import { memo, useState } from 'react';
import { serverIconFace, serverIconMetrics, serverInitials } from './serverIconRule';
import './ServerIcon.css';

export interface ServerIconProps {
  icon: string | undefined;
  /** The server's name, whose initials stand in for a missing or broken picture. */
  name: string;
  /** Width and height in pixels. */
  size: number;
}

/**
 * A server's icon by the icon rule; a picture that fails to load falls back to the initials.
 * Drawn again only when its own props change: the rail's tiles redraw with every unread count,
 * and the rule counts the name's characters.
 */
export const ServerIcon = memo(function ServerIcon({ icon, name, size }: ServerIconProps) {
  const [failedSrc, setFailedSrc] = useState<string | null>(null);
  const face = serverIconFace(icon, name);
  const { radius, fontSize } = serverIconMetrics(size);
  const style = { width: size, height: size, borderRadius: radius, fontSize };

  if (face.kind === 'image' && face.src !== failedSrc) {
    return (
      <img
        className="server-icon server-icon--image"
        style={style}
        src={face.src}
        alt=""
        draggable={false}
        onError={() => setFailedSrc(face.src)}
      />
    );
  }
  const text = face.kind === 'text' ? face.text : serverInitials(name);
  return (
    <span className="server-icon server-icon--text" style={style} aria-hidden="true">
      {text}
    </span>
  );
});
