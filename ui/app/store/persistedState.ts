import { isJsonObject, type JsonObject } from '../../core/json';
import {
  mapIfChanged,
  storedMessage,
  storedMessagesByRoom,
  storedPinnedByRoom,
  storedServer,
} from '../../core/store/persistence/dataAddressFilter';
import type { MessageRecord } from '../../core/store/records';
import { groupByRoom } from '../../core/store/roomMessages';
import type { AppStore } from '../../core/store/slice';
import { withoutKey } from '../../core/store/stateChanges';

/**
 * Local-storage key and version of the saved document. Version 2 holds the messages by room;
 * version 1 held them in one list, and version 0 also kept inline images.
 */
export const PERSISTED_STORE_KEY = 'zephro-v3';
export const PERSISTED_STORE_VERSION = 2;

export const PERSISTED_FIELDS = [
  'servers',
  'messagesByRoom',
  'pinnedMessages',
  'closeBehavior',
  'audioSettings',
  'micMuted',
  'lastRead',
  'roomReads',
  'myStatus',
  'myActivity',
  'myCustomStatus',
  'language',
  'theme',
  'userVolumes',
] as const satisfies readonly (keyof AppStore)[];

export type PersistedField = (typeof PERSISTED_FIELDS)[number];
export type PersistedState = Pick<AppStore, PersistedField>;

/** Remembers the last result, so an unchanged input gives the very same output. */
function lastResultOf<In, Out>(compute: (input: In) => Out): (input: In) => Out {
  let last: { input: In; output: Out } | undefined;
  return (input) => {
    if (last?.input !== input) last = { input, output: compute(input) };
    return last.output;
  };
}

/**
 * The saved subset of a store state. Filtered fields keep their identity while their input
 * does, so that an unchanged subset can be recognised field by field without serialising it.
 */
export function createPartialize(): (state: AppStore) => PersistedState {
  const servers = lastResultOf((list: AppStore['servers']) => mapIfChanged(list, storedServer));
  const messages = lastResultOf(storedMessagesByRoom);
  const pinned = lastResultOf(storedPinnedByRoom);
  return (state) => ({
    servers: servers(state.servers),
    messagesByRoom: messages(state.messagesByRoom),
    pinnedMessages: pinned(state.pinnedMessages),
    closeBehavior: state.closeBehavior,
    audioSettings: state.audioSettings,
    micMuted: state.micMuted,
    lastRead: state.lastRead,
    roomReads: state.roomReads,
    myStatus: state.myStatus,
    myActivity: state.myActivity,
    myCustomStatus: state.myCustomStatus,
    language: state.language,
    theme: state.theme,
    userVolumes: state.userVolumes,
  });
}

/**
 * Brings a document of another version up to date: images stored inline by earlier versions
 * are dropped, and one list of all rooms' messages is grouped by room. A field that cannot be read is left out and keeps its initial value; the
 * merge checks the kind of every field.
 */
export function migratePersisted(saved: unknown): PersistedState {
  if (!isJsonObject(saved)) return {} as PersistedState;
  let migrated: JsonObject = { ...saved };
  const migrations: [saved: string, field: PersistedField, (value: never) => unknown][] = [
    ['servers', 'servers', (list: AppStore['servers']) => objectsOf(list).map(storedServer)],
    ['messages', 'messagesByRoom', messagesByRoomOf],
    ['pinnedMessages', 'pinnedMessages', storedPinnedByRoom],
  ];
  for (const [savedField, field, migrate] of migrations) {
    if (!(savedField in saved)) continue;
    migrated = withoutKey(migrated, savedField);
    try {
      migrated[field] = migrate(saved[savedField] as never);
    } catch {
      migrated[field] = undefined;
    }
  }
  return migrated as PersistedState;
}

/** The one list of all rooms' messages saved before version 2, grouped by room. */
function messagesByRoomOf(list: MessageRecord[]): AppStore['messagesByRoom'] {
  const inSomeRoom = objectsOf(list).filter(({ channelId }) => typeof channelId === 'string');
  return groupByRoom(inSomeRoom.map(storedMessage));
}

function objectsOf<T>(list: T[]): T[] {
  return list.filter(isJsonObject);
}

/**
 * The saved fields laid over the current state, each replacing the current value whole.
 * Only known saved fields count, and only when they have the kind of value the field holds.
 */
export function mergePersisted<S extends AppStore>(saved: unknown, current: S): S {
  if (!isJsonObject(saved)) return current;
  const merged: S = { ...current };
  for (const field of PERSISTED_FIELDS) {
    if (field in saved && jsonKind(saved[field]) === jsonKind(current[field])) {
      (merged as Record<PersistedField, unknown>)[field] = saved[field];
    }
  }
  return merged;
}

function jsonKind(value: unknown): string {
  if (Array.isArray(value)) return 'list';
  return value === null ? 'null' : typeof value;
}
