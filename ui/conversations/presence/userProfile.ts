import type { WireUser } from '../../core/service/api/wire';

/** A user's public profile as the profile page shows it. */
export interface UserProfile {
  id: string;
  nickname: string;
  avatar: string;
  avatarFrame: string;
  banner: string;
  /** As the service last knew it; empty when it did not say. */
  status: string;
  activity: string;
  /** Account creation time; 0 when unknown. */
  createdAt: number;
}

export function mapUserProfile(wire: WireUser): UserProfile {
  return {
    id: wire.id,
    nickname: wire.nickname ?? '',
    avatar: wire.avatar ?? '',
    avatarFrame: wire.avatarFrame ?? '',
    banner: wire.banner ?? '',
    status: wire.status ?? '',
    activity: wire.activity ?? '',
    createdAt: typeof wire.createdAt === 'number' ? wire.createdAt : 0,
  };
}
