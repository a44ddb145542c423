import type { ComponentType } from 'react';
import { clearStartupInvite, usePendingStartupInvite } from './startupInvite';

/** What the join-by-link dialog is opened with. */
export interface JoinByLinkDialogProps {
  /** The code to fill in. */
  initialCode: string;
  /** Called when the dialog closes, whether the user joined, cancelled or dismissed it. */
  onClose: () => void;
}

/**
 * Opens the join-by-link dialog with the startup invite while one is pending. It belongs in the
 * signed-in layout, so an invite that arrives before sign-in waits until then. Closing the
 * dialog forgets the invite for this page load. Without a dialog to open, the invite waits.
 */
export function StartupInviteSlot({
  dialog: Dialog,
}: {
  dialog?: ComponentType<JoinByLinkDialogProps>;
}) {
  const code = usePendingStartupInvite();
  if (code === null || !Dialog) return null;
  return <Dialog initialCode={code} onClose={clearStartupInvite} />;
}
