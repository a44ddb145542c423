import type { VoiceConnection } from '../records';
import { isDirectRoom } from '../roomIds';
import type { SliceCreator } from '../slice';
import { changes, emptied } from '../stateChanges';

export interface SelectionActions {
  /** Also clears the active room. */
  setActiveServer(serverId: string | null): void;
  setActiveRoom(roomId: string | null): void;
  openDM(roomId: string): void;
  /** Opens a direct-message room or a listed channel; a voice channel is joined too. */
  openChannel(roomId: string | null): void;
  joinVoice(roomId: string, serverId: string): void;
  leaveVoice(): void;
}

declare module '../slice' {
  // eslint-disable-next-line @typescript-eslint/no-empty-object-type -- adds this slice to the store
  interface AppStore extends SelectionActions {}
}

function voiceConnectionTo(
  current: VoiceConnection | null,
  serverId: string,
  roomId: string,
): VoiceConnection {
  return current?.serverId === serverId && current.roomId === roomId
    ? current
    : { serverId, roomId };
}

export const createSelectionSlice: SliceCreator<SelectionActions> = (set) => ({
  setActiveServer: (serverId) =>
    set((state) => changes(state, { activeServerId: serverId, activeRoom: null })),

  setActiveRoom: (roomId) => set((state) => changes(state, { activeRoom: roomId })),

  openDM: (roomId) => set((state) => changes(state, { activeServerId: null, activeRoom: roomId })),

  openChannel: (roomId) =>
    set((state) => {
      if (roomId === null) return state;
      if (isDirectRoom(roomId)) return changes(state, { activeServerId: null, activeRoom: roomId });
      for (const server of state.servers) {
        const channel = server.channels.find((candidate) => candidate.id === roomId);
        if (!channel) continue;
        const selection = { activeServerId: server.id, activeRoom: roomId };
        return channel.type === 'voice'
          ? changes(state, {
              ...selection,
              voiceConnection: voiceConnectionTo(state.voiceConnection, server.id, roomId),
            })
          : changes(state, selection);
      }
      return state;
    }),

  joinVoice: (roomId, serverId) =>
    set((state) =>
      changes(state, {
        voiceConnection: voiceConnectionTo(state.voiceConnection, serverId, roomId),
        activeServerId: serverId,
        activeRoom: roomId,
      }),
    ),

  leaveVoice: () =>
    set((state) =>
      changes(state, {
        voiceConnection: null,
        deafened: false,
        usersInRoom: emptied(state.usersInRoom),
        activeRoom: state.activeRoom === state.voiceConnection?.roomId ? null : state.activeRoom,
      }),
    ),
});
