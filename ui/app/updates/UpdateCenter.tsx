import { lazy, Suspense, useEffect } from 'react';
import { importUntilLoaded } from '../../core/importUntilLoaded';
import { startAutomaticUpdateChecks } from './automaticChecks';
import { closeUpdateDialog, openUpdateDialog, useUpdateDialogState } from './updateDialogState';

// The dialog's code comes when it first opens: every start draws its first screen without it.
const UpdateDialog = lazy(() =>
  importUntilLoaded(() => import('./UpdateDialog'), 'the update dialog').then(
    ({ UpdateDialog }) => ({ default: UpdateDialog }),
  ),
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
