import type {
  act as reactAct,
  createElement as reactCreateElement,
} from "react";
import type { createRoot as reactCreateRoot } from "react-dom/client";
import { performance } from "node:perf_hooks";
import { loadavg } from "node:os";
import { createAppStore } from "../../ui/app/store/composition";
import { HomeSidebar } from "../../ui/communities/servers/HomeSidebar";
import { DirectMessageList } from "../../ui/conversations/direct/DirectMessageList";
import { directRoomId } from "../../ui/conversations/direct/directRooms";
import type { ServiceApi } from "../../ui/core/service/serviceApi";
import type { FriendProfile, MessageRecord } from "../../ui/core/store/records";
import { AppStoreProvider } from "../../ui/core/store/storeContext";

const FRIENDS = 500;
const BUSY_ROOMS = 30;
const MESSAGES_PER_ROOM = 800;
const DRAWS = 20;
const ARRIVALS = 300;
const FIRST_DRAW_TARGET_MS = 50;
/** The direct-message list's visible height, as in a sidebar of an ordinary window. */
const LIST_HEIGHT_PX = 700;
const PER_MESSAGE_TARGET_MS = 2;

const ME = "u-me";

function friends(): FriendProfile[] {
  return Array.from({ length: FRIENDS }, (_, i) => ({
    id: `u${String(i).padStart(4, "0")}`,
    name: `Друг ${i}`,
    avatar: "",
    avatarFrame: i % 7 === 0 ? "gold" : "",
  }));
}

function message(
  roomId: string,
  authorId: string,
  n: number,
  timestamp: number,
): MessageRecord {
  return {
    id: `${roomId}-${n}`,
    userId: authorId,
    name: authorId,
    avatar: "",
    avatarFrame: "",
    text: `сообщение ${n}`,
    timestamp,
    isSelf: authorId === ME,
    channelId: roomId,
    replyTo: "",
  };
}

/** 30 friends' rooms with 800 messages each, every fourth the user's own, half of them read. */
function fullRooms(list: FriendProfile[]) {
  const messagesByRoom: Record<string, MessageRecord[]> = {};
  const lastRead: Record<string, number> = {};
  for (const friend of list.slice(0, BUSY_ROOMS)) {
    const room = directRoomId(ME, friend.id);
    messagesByRoom[room] = Array.from({ length: MESSAGES_PER_ROOM }, (_, n) =>
      message(room, n % 4 === 0 ? ME : friend.id, n, 1_000_000 + n),
    );
    lastRead[room] = 1_000_000 + MESSAGES_PER_ROOM / 2;
  }
  return { messagesByRoom, lastRead };
}

function sidebarStore() {
  const api = new Proxy({} as ServiceApi, {
    get: () => () => new Promise(() => undefined),
  });
  const store = createAppStore({ api, storage: undefined });
  const list = friends();
  store.setState({
    currentUser: { id: ME, name: "Я", avatar: "", avatarFrame: "", banner: "" },
    friendProfiles: list,
    ...fullRooms(list),
  });
  return { store, list };
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)] ?? NaN;
}

function percentile(values: number[], p: number): number {
  const sorted = [...values].sort((a, b) => a - b);
  return (
    sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * p))] ?? NaN
  );
}

/** React as the interface resolves it; this folder has no packages of its own. */
export interface ReactTools {
  act: typeof reactAct;
  createElement: typeof reactCreateElement;
  createRoot: typeof reactCreateRoot;
}

let act: ReactTools["act"];
let h: ReactTools["createElement"];
let createRoot: ReactTools["createRoot"];

function draw(store: ReturnType<typeof sidebarStore>["store"]) {
  const container = document.createElement("div");
  document.body.append(container);
  const root = createRoot(container);
  const start = performance.now();
  act(() =>
    root.render(
      h(
        AppStoreProvider,
        { store },
        h(HomeSidebar, { directMessages: h(DirectMessageList) }),
      ),
    ),
  );
  return { ms: performance.now() - start, root, container };
}

/**
 * jsdom lays nothing out, so every element is 0 px high and the list would draw no entries;
 * its scroll element is given a sidebar's height, as a browser would.
 */
function giveListItsHeight() {
  Object.defineProperty(window.HTMLElement.prototype, "clientHeight", {
    configurable: true,
    get(this: HTMLElement) {
      return this.classList.contains("dm-list") ? LIST_HEIGHT_PX : 0;
    },
  });
}

export function runHomeSidebarBenchmark(react: ReactTools) {
  ({ act, createElement: h, createRoot } = react);
  giveListItsHeight();
  const drawTimes: number[] = [];
  for (let i = 0; i < DRAWS; i += 1) {
    const { store } = sidebarStore();
    const shown = draw(store);
    drawTimes.push(shown.ms);
    act(() => shown.root.unmount());
    shown.container.remove();
  }

  const { store, list } = sidebarStore();
  const shown = draw(store);
  const entries = Array.from(shown.container.querySelectorAll(".dm-list li"));
  const changedEntries = new Set<Element>();
  const noteChanges = (records: MutationRecord[]) => {
    for (const record of records) {
      const target =
        record.target instanceof window.Element
          ? record.target
          : record.target.parentElement;
      const entry = target?.closest(".dm-list li");
      if (entry) changedEntries.add(entry);
    }
  };
  const observer = new MutationObserver(noteChanges);
  observer.observe(shown.container, {
    subtree: true,
    childList: true,
    characterData: true,
    attributes: true,
  });

  const arrivalTimes: number[] = [];
  let mostEntriesChanged = 0;
  for (let n = 0; n < ARRIVALS; n += 1) {
    const friend = list[(n * 7) % BUSY_ROOMS];
    if (!friend) continue;
    const room = directRoomId(ME, friend.id);
    const incoming = message(room, friend.id, 10_000 + n, 2_000_000 + n);
    const start = performance.now();
    // The gateway's add, without the list trim: the fixture holds more than the store keeps.
    act(() =>
      store.setState((state) => ({
        messagesByRoom: {
          ...state.messagesByRoom,
          [room]: [...(state.messagesByRoom[room] ?? []), incoming],
        },
      })),
    );
    arrivalTimes.push(performance.now() - start);
    noteChanges(observer.takeRecords());
    mostEntriesChanged = Math.max(mostEntriesChanged, changedEntries.size);
    changedEntries.clear();
  }
  observer.disconnect();

  const firstDraw = median(drawTimes);
  const perMessage = median(arrivalTimes);
  const verdict = (value: number, target: number) =>
    value <= target ? "met" : "MISSED";
  console.log(
    `home sidebar: ${FRIENDS} friends, ${BUSY_ROOMS} rooms x ${MESSAGES_PER_ROOM} messages, ${entries.length} entries drawn in a list ${LIST_HEIGHT_PX} px high`,
  );
  console.log(
    `  first draw        median ${firstDraw.toFixed(1)} ms, p90 ${percentile(drawTimes, 0.9).toFixed(1)} ms  (target <= ${FIRST_DRAW_TARGET_MS} ms: ${verdict(firstDraw, FIRST_DRAW_TARGET_MS)})`,
  );
  console.log(
    `  arriving message  median ${perMessage.toFixed(2)} ms, p90 ${percentile(arrivalTimes, 0.9).toFixed(2)} ms  (target <= ${PER_MESSAGE_TARGET_MS} ms: ${verdict(perMessage, PER_MESSAGE_TARGET_MS)})`,
  );
  console.log(
    `  entries changed per arriving message: at most ${mostEntriesChanged}`,
  );
  console.log(
    `  load average ${loadavg()
      .map((value) => value.toFixed(2))
      .join(" ")}`,
  );
}
