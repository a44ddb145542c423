import { MemberContextMenu } from '../../../core/widgets/memberMenu/MemberContextMenu';
import type { VoiceTileMenuProps } from '../../../voice/view/tileMenu';

/** The member menu on a call's tile: the shared member menu with the call's own entries. */
export function VoiceTileMemberMenu({ user, isSelf, pointer, voice, onClose }: VoiceTileMenuProps) {
  return (
    <MemberContextMenu
      user={user}
      isSelf={isSelf}
      pointer={pointer}
      voice={voice}
      onClose={onClose}
    />
  );
}
