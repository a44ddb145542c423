import { deployment } from './deployment';
import { normaliseOrigin } from './service/origin';

const AVATAR_PATH = '/7.x/shapes/svg';

/** The address of the avatar the avatar service draws for a name ("Unknown" when empty). */
export function generatedAvatarUrl(name: string): string {
  const seed = encodeURIComponent(name || 'Unknown');
  return `${normaliseOrigin(deployment.avatarServiceOrigin)}${AVATAR_PATH}?seed=${seed}`;
}
