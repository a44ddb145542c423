/** A decorative ring drawn around an avatar: a conic gradient, optionally turning. */
export interface AvatarFrame {
  id: string;
  name: string;
  /** Start angle of the conic gradient, in degrees; absent for the "no frame" entry. */
  startAngle?: number;
  stops: readonly string[];
  animated: boolean;
}

export const AVATAR_FRAMES: readonly AvatarFrame[] = [
  { id: '', name: 'Без рамки', stops: [], animated: false },
  {
    id: 'gold',
    name: 'Золото',
    startAngle: 180,
    stops: ['#8a6d1f', '#ffd700', '#fff3b0', '#ffd700', '#8a6d1f'],
    animated: false,
  },
  {
    id: 'silver',
    name: 'Серебро',
    startAngle: 180,
    stops: ['#6b7280', '#e5e7eb', '#ffffff', '#e5e7eb', '#6b7280'],
    animated: false,
  },
  {
    id: 'emerald',
    name: 'Изумруд',
    startAngle: 180,
    stops: ['#065f46', '#10b981', '#a7f3d0', '#10b981', '#065f46'],
    animated: false,
  },
  {
    id: 'ice',
    name: 'Лёд',
    startAngle: 180,
    stops: ['#1e3a8a', '#60a5fa', '#e0f2fe', '#60a5fa', '#1e3a8a'],
    animated: false,
  },
  {
    id: 'rainbow',
    name: 'Радуга',
    startAngle: 0,
    stops: ['#ef4444', '#f97316', '#eab308', '#22c55e', '#3b82f6', '#8b5cf6', '#ef4444'],
    animated: true,
  },
  {
    id: 'royal',
    name: 'Королевская',
    startAngle: 180,
    stops: ['#7c3aed', '#f59e0b', '#a855f7', '#f59e0b', '#7c3aed'],
    animated: false,
  },
  {
    id: 'neon',
    name: 'Неон',
    startAngle: 0,
    stops: ['#06b6d4', '#ec4899', '#facc15', '#06b6d4'],
    animated: true,
  },
  {
    id: 'fire',
    name: 'Огонь',
    startAngle: 180,
    stops: ['#b91c1c', '#f97316', '#fde047', '#f97316', '#b91c1c'],
    animated: false,
  },
  {
    id: 'prism',
    name: 'Призма',
    startAngle: 0,
    stops: ['#f43f5e', '#fbbf24', '#34d399', '#38bdf8', '#c084fc', '#f43f5e'],
    animated: true,
  },
];

/** The frame with this id, or undefined for "no frame" and for ids not in the list. */
export function findAvatarFrame(id: string | undefined): AvatarFrame | undefined {
  if (!id) return undefined;
  return AVATAR_FRAMES.find((frame) => frame.id === id);
}

/** The CSS background that paints a frame's ring. */
export function frameGradient(frame: AvatarFrame): string {
  return `conic-gradient(from ${frame.startAngle ?? 0}deg, ${frame.stops.join(', ')})`;
}
