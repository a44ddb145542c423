import { useEffect } from 'react';
import { startAutomaticUpdateChecks } from './automaticChecks';
import { UpdateDialog } from './UpdateDialog';
import { closeUpdateDialog, openUpdateDialog, useUpdateDialogState } from './updateDialogState';

/** The automatic update checks for as long as the application is shown, and the dialog. */
export function UpdateCenter() {
  const open = useUpdateDialogState((state) => state.open);
  useEffect(() => startAutomaticUpdateChecks(openUpdateDialog), []);
  return open ? <UpdateDialog onClose={closeUpdateDialog} /> : null;
}
