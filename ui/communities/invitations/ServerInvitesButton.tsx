import { Mail } from 'lucide-react';
import { useEffect, useState } from 'react';
import { useAppState, useAppStoreApi } from '../../core/store/storeContext';
import { badgeText } from '../../core/widgets/badgeText';
import { RailButton } from '../servers/RailButton';
import { ServerInvitesDialog } from './ServerInvitesDialog';

/** The rail counts pending invitations up to 9, then reads "9+". */
const INVITES_BADGE_CAP = 9;

/**
 * The rail's invitations button with the number waiting; it opens the invitations dialog.
 * The invitations are reloaded whenever the rail shows for a signed-in user.
 */
export function ServerInvitesButton() {
  const store = useAppStoreApi();
  const count = useAppState((state) => state.serverInvites.length);
  const signedIn = useAppState((state) => state.currentUser !== null);
  const [open, setOpen] = useState(false);

  useEffect(() => {
    if (signedIn) void store.getState().refreshServerInvites();
  }, [store, signedIn]);

  return (
    <>
      <RailButton label="Приглашения в серверы" onClick={() => setOpen(true)}>
        <span className="rail-button__glyph">
          <Mail size={22} />
        </span>
        {count > 0 && (
          <span className="rail-button__badge">{badgeText(count, INVITES_BADGE_CAP)}</span>
        )}
      </RailButton>
      {open && <ServerInvitesDialog onClose={() => setOpen(false)} />}
    </>
  );
}
