import { Suspense, useEffect } from 'react';
import { lazyComponent } from '../../core/widgets/lazyComponent';
import { startAutomaticUpdateChecks } from './automaticChecks';
import { closeUpdateDialog, openUpdateDialog, useUpdateDialogState } from './updateDialogState';

// The dialog's code comes when it first opens: every start draws its first screen without it.
const UpdateDialog = lazyComponent('the update dialog', () =>
  import('./UpdateDialog').then((code) => code.UpdateDialog),
);

/** The automatic update checks for as long as the application is shown, and the dialog. */
export function UpdateCenter() {
  const open = useUpdateDialogState((state) => state.open);
  useEffect(() => startAutomaticUpdateChecks(openUpdateDialog), []);
  return open ? (
    <Suspense fallback={null}>
      <UpdateDialog onClose={closeUpdateDialog} />
    </Suspense>
  ) : null;
}
