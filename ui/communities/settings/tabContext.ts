import type { ServerRank } from '../../core/store/records';
import type { DialogBusy } from '../../core/widgets/dialogBusy';

/** What every tab of the server settings dialog is given. */
export interface TabContext {
  serverId: string;
  /** The user's rank on the server. */
  rank: ServerRank;
  busy: DialogBusy;
  /** Asks a blocking yes/no question. */
  ask(question: string): Promise<boolean>;
  /** Tells the tab bar how many entries the tab loaded. */
  onCount(count: number): void;
}
