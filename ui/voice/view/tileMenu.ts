import type { ComponentType } from 'react';
import type { RoomUser } from '../../core/store/records';
import type { VoiceMenuEntries } from '../../core/widgets/memberMenu/MemberContextMenu';

/**
 * The member context menu a tile opens, supplied by whoever composes the view: it is about
 * `user` on the call's server, without moderation or message entries, and offers `voice`
 * (local mute and volume) for another participant.
 */
export interface VoiceTileMenuProps {
  user: RoomUser;
  isSelf: boolean;
  serverId: string;
  pointer: { x: number; y: number };
  voice?: VoiceMenuEntries;
  onClose(): void;
}

export type VoiceTileMenu = ComponentType<VoiceTileMenuProps>;
