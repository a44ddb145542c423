import type { WireServer } from "../../ui/core/service/api/wire";
import type { MessageRecord, ServerRecord } from "../../ui/core/store/records";
import { groupByRoom } from "../../ui/core/store/roomMessages";
import type { AppState } from "../../ui/core/store/state";

export const SERVERS = 20;
export const ROOMS = 30;
export const MESSAGES = 800;
export const READERS_PER_ROOM = 100;

const NOW = Date.now();

/** Twenty servers holding thirty text channels: the first ten servers have two each. */
export function wireServers(): WireServer[] {
  return Array.from({ length: SERVERS }, (_, s) => ({
    id: `server-${s}`,
    name: `Server ${s}`,
    icon: `https://cdn.example/icons/${s}.png`,
    ownerId: `user-${s}`,
    myRole: "member",
    channels: (s < ROOMS - SERVERS ? [0, 1] : [0]).map((c) => ({
      id: `channel-${s}-${c}`,
      name: `channel ${c}`,
      type: "text",
      write_role: "member",
      slowmode: 0,
    })),
  }));
}

export function roomIds(servers: ServerRecord[]): string[] {
  return servers.flatMap((server) => server.channels.map(({ id }) => id));
}

function messageIn(roomId: string, i: number): MessageRecord {
  const author = `user-${i % 40}`;
  const message: MessageRecord = {
    id: `message-${i}`,
    userId: author,
    name: `User ${i % 40}`,
    avatar: `https://cdn.example/avatars/${author}.png`,
    avatarFrame: i % 7 === 0 ? "gold" : "",
    text: `Message number ${i}: a sentence of ordinary length to stand for real chat text.`,
    timestamp: NOW - (MESSAGES - i) * 60_000,
    isSelf: i % 10 === 0,
    channelId: roomId,
    replyTo: i % 9 === 0 ? `message-${i - 1}` : "",
  };
  if (i % 5 === 0) {
    message.reactions = Object.fromEntries(
      ["👍", "🔥"].map((emoji) => [
        emoji,
        {
          emoji,
          count: 3,
          me: false,
          users: [1, 2, 3].map((u) => ({
            id: `user-${u}`,
            name: `User ${u}`,
            avatar: `https://cdn.example/avatars/user-${u}.png`,
          })),
        },
      ]),
    );
  }
  return message;
}

/** A store state with every room full: messages, read marks and a hundred readers each. */
export function fullState(servers: ServerRecord[]): Partial<AppState> {
  const rooms = roomIds(servers);
  const roomAt = (i: number) => rooms[i % rooms.length] ?? "";
  return {
    servers,
    activeServerId: servers[0]?.id ?? null,
    messagesByRoom: groupByRoom(
      Array.from({ length: MESSAGES }, (_, i) => messageIn(roomAt(i), i)),
    ),
    lastRead: Object.fromEntries(
      rooms.map((roomId) => [roomId, NOW - 3_600_000]),
    ),
    roomReads: Object.fromEntries(
      rooms.map((roomId) => [
        roomId,
        Object.fromEntries(
          Array.from({ length: READERS_PER_ROOM }, (_, r) => [
            `user-${r}`,
            NOW - r * 1000,
          ]),
        ),
      ]),
    ),
  };
}
