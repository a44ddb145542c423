import { createContext, type ReactNode } from 'react';
import type { ServerRank } from '../../store/records';
import type { MenuUser } from './MemberContextMenu';

/** The server a member menu was opened on, and what the opening place allows there. */
export interface MenuServer {
  id: string;
  /** The target's rank on that server; undefined when unknown or not a rank. */
  targetRank: ServerRank | undefined;
  /** The place lets the user moderate here (the voice view never does). */
  moderation: boolean;
}

export interface ServerMenuSectionsProps {
  user: MenuUser;
  isSelf: boolean;
  server: MenuServer;
  /** Closes the menu; an entry calls it once it has done its work. */
  onClose(): void;
}

/**
 * The entries a menu opened on a server adds before its last separator: moderation, custom
 * roles and the own appearance. They belong to the communities feature, which the
 * application layer hands in here, so every place that opens the menu gets them.
 */
export const ServerMenuSectionsContext = createContext<
  ((props: ServerMenuSectionsProps) => ReactNode) | null
>(null);
