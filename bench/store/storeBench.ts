import type { ServiceApi } from "../../ui/core/service/serviceApi";
import { createAppStore } from "../../ui/app/store/composition";
import type { AppStoreHook } from "../../ui/core/store/slice";
import { mapWireList } from "../../ui/core/service/api/wireFields";
import { mapServer } from "../../ui/core/service/api/wireMapping";
import {
  MESSAGES,
  READERS_PER_ROOM,
  ROOMS,
  SERVERS,
  fullState,
  roomIds,
  wireServers,
} from "./fixture";

const WARM_UP = 30;
const RUNS = 300;

/** Local storage in memory, counting writes and keeping the last document. */
function memoryStorage() {
  const storage = {
    writes: 0,
    lastDocument: "",
    getItem: () => null,
    setItem: (_key: string, value: string) => {
      storage.writes += 1;
      storage.lastDocument = value;
    },
    removeItem: () => undefined,
  };
  return storage;
}

/** A service that answers the server list at once, without the first server. */
function serviceListing(servers = wireServers().slice(1)): ServiceApi {
  return {
    getServers: () => Promise.resolve({ servers }),
  } as unknown as ServiceApi;
}

function fullStore(storage?: ReturnType<typeof memoryStorage>): AppStoreHook {
  const store = createAppStore({ api: serviceListing(), storage });
  store.setState(fullState(mapWireList(wireServers(), mapServer)));
  return store;
}

interface Figures {
  median: number;
  p90: number;
}

/** Times `run` after `prepare` (not timed), over warm-up and measured runs. */
async function measure(
  prepare: (i: number) => void,
  run: (i: number) => unknown,
): Promise<Figures> {
  const times: number[] = [];
  for (let i = 0; i < WARM_UP + RUNS; i += 1) {
    prepare(i);
    const start = performance.now();
    await run(i);
    const elapsed = performance.now() - start;
    if (i >= WARM_UP) times.push(elapsed);
  }
  times.sort((a, b) => a - b);
  const at = (q: number) =>
    times[Math.min(times.length - 1, Math.floor(q * times.length))] ?? 0;
  return { median: at(0.5), p90: at(0.9) };
}

function report(
  name: string,
  { median, p90 }: Figures,
  targetMs: number,
): void {
  const verdict = median < targetMs ? "ok" : "OVER TARGET";
  console.log(
    `${name.padEnd(34)} median ${median.toFixed(3).padStart(7)} ms   p90 ${p90.toFixed(3).padStart(7)} ms   target < ${targetMs} ms: ${verdict}`,
  );
}

export async function runStoreBenchmark(): Promise<void> {
  console.log(
    `store: ${MESSAGES} messages in ${ROOMS} rooms, ${SERVERS} servers, ${READERS_PER_ROOM} readers per room; ${RUNS} runs each`,
  );

  // The write of the saved subset after a change of one saved field.
  const storage = memoryStorage();
  const persisted = fullStore(storage);
  const write = await measure(
    () => undefined,
    (i) => persisted.setState({ myActivity: `activity ${i}` }),
  );
  console.log(
    `saved document: ${new TextEncoder().encode(storage.lastDocument).length} bytes`,
  );
  report("saved-subset write", write, 3);

  const writesBefore = storage.writes;
  for (let i = 0; i < 50; i += 1)
    persisted.getState().pushToast({ text: `toast ${i}` });
  persisted.getState().setActiveRoom("channel-3-0");
  console.log(
    `writes caused by 50 toasts and a room change (no saved field changed): ${storage.writes - writesBefore}`,
  );

  // Actions, on a store without storage so that only the action itself is timed.
  const store = fullStore();
  const full = store.getState();
  const rooms = roomIds(full.servers);

  report(
    "refreshServers (one server pruned)",
    await measure(
      () =>
        store.setState({
          servers: full.servers,
          messagesByRoom: full.messagesByRoom,
          lastRead: full.lastRead,
          roomReads: full.roomReads,
        }),
      () => store.getState().refreshServers(),
    ),
    1,
  );

  store.setState({ sendWsMessage: () => undefined });
  report(
    "markRead",
    await measure(
      () => undefined,
      (i) => store.getState().markRead(rooms[i % rooms.length] ?? ""),
    ),
    1,
  );

  report(
    "updateRoomRead (101st reader)",
    await measure(
      () => undefined,
      (i) =>
        store
          .getState()
          .updateRoomRead(
            rooms[i % rooms.length] ?? "",
            `reader-${i}`,
            Date.now() + i,
          ),
    ),
    1,
  );

  // A live message into a full list: the other rooms are trimmed to their newest 400.
  const room = rooms[0] ?? "";
  const held = full.messagesByRoom[room] ?? [];
  const template = held[0];
  if (!template) throw new Error("the fixture has no message in the first room");
  report(
    "addMessage (801st message, trims)",
    await measure(
      () => store.setState({ messagesByRoom: full.messagesByRoom, activeRoom: room }),
      (i) =>
        store.getState().addMessage({
          ...template,
          id: `live-${i}`,
          timestamp: Date.now() + i,
        }),
    ),
    1,
  );

  // A newest page of 50 for a room: half of it held already (one edited), half older.
  const page = [
    ...Array.from({ length: 25 }, (_, i) => ({
      ...template,
      id: `older-${i}`,
      timestamp: template.timestamp - (25 - i) * 1000,
    })),
    ...held.slice(-25).map((message, i) => (i === 0 ? { ...message, text: "edited" } : message)),
  ];
  report(
    "mergeHistory (50, half held)",
    await measure(
      () => store.setState({ messagesByRoom: full.messagesByRoom }),
      () => store.getState().mergeHistory(room, page),
    ),
    1,
  );
}
