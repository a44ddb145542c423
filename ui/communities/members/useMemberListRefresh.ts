import { useEffect } from 'react';
import { useAppStoreApi } from '../../core/store/storeContext';

/** How often the shown server's member list is reloaded. */
export const MEMBER_REFRESH_MS = 30_000;

/**
 * Keeps the shown server's members fresh: loaded at once and every 30 s while it stays shown.
 * Its custom roles are loaded on its first opening, so the member menu can offer them without
 * waiting for a role change; role changes keep them current from then on.
 */
export function useMemberListRefresh(serverId: string): void {
  const store = useAppStoreApi();
  useEffect(() => {
    const { refreshServerMembers, ensureServerRoles } = store.getState();
    void refreshServerMembers(serverId);
    void ensureServerRoles(serverId);
    const timer = setInterval(() => void refreshServerMembers(serverId), MEMBER_REFRESH_MS);
    return () => clearInterval(timer);
  }, [store, serverId]);
}
