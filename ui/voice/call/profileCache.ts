import type { RoomUser } from '../../core/store/records';

interface CachedProfile {
  avatar: string;
  frame: string;
}

/** Avatars and frames of the room's participants as the room socket last told them. */
export class ProfileCache {
  private readonly profiles = new Map<string, CachedProfile>();

  remember(user: RoomUser): void {
    this.profiles.set(user.id, { avatar: user.avatar, frame: user.avatarFrame });
  }

  get(userId: string): CachedProfile | undefined {
    return this.profiles.get(userId);
  }

  forget(userId: string): void {
    this.profiles.delete(userId);
  }

  clear(): void {
    this.profiles.clear();
  }
}
