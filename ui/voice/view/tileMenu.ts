import type { ComponentType, ReactNode } from 'react';
import type { RoomUser } from '../../core/store/records';

/**
 * The member context menu a tile opens, supplied by whoever composes the view: it is about
 * `user` on the call's server, without moderation or message entries, and shows
 * `callEntries` (local mute and volume, for another participant) among its own.
 */
export interface VoiceTileMenuProps {
  user: RoomUser;
  isSelf: boolean;
  serverId: string;
  pointer: { x: number; y: number };
  callEntries: ReactNode;
  onClose(): void;
}

export type VoiceTileMenu = ComponentType<VoiceTileMenuProps>;
