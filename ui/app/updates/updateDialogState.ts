import { create } from 'zustand';

interface UpdateDialogState {
  open: boolean;
}

/** Whether the update dialog is open; one dialog at most. */
export const useUpdateDialogState = create<UpdateDialogState>(() => ({ open: false }));

/**
 * Opens the update dialog, which runs its own check; an open dialog stays as it is. The
 * settings screen's check button calls this too.
 */
export function openUpdateDialog(): void {
  if (!useUpdateDialogState.getState().open) useUpdateDialogState.setState({ open: true });
}

export function closeUpdateDialog(): void {
  useUpdateDialogState.setState({ open: false });
}
