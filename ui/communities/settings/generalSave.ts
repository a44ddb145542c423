import type { ServerRecord } from '../../core/store/records';

export interface GeneralEdits {
  name: string;
  icon: string;
  banner: string;
}

/** "Сохранить" of "Общие": a name is typed and something differs from what is stored. */
export function maySaveGeneral(server: ServerRecord, edits: GeneralEdits): boolean {
  if (edits.name.trim() === '') return false;
  return (
    edits.name !== server.name ||
    edits.icon !== (server.icon ?? '') ||
    edits.banner !== (server.banner ?? '')
  );
}
