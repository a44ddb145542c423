import {
  createContext,
  useContext,
  useEffect,
  useState,
  useSyncExternalStore,
  type ReactNode,
} from 'react';
import { RoomServicesContext } from '../core/room/useRoomConnection';
import { useAppState, useAppStoreApi } from '../core/store/storeContext';
import { IDLE_CALL, type CallSnapshot } from './call/callSnapshot';
import { platformCallServices } from './call/callServices';
import { VoiceCall } from './call/voiceCall';
import type { CallServices } from './call/voiceSession';

const VoiceCallContext = createContext<VoiceCall | null>(null);

/** What calls are built with; tests hand in fakes. */
export const CallServicesContext = createContext<CallServices>(platformCallServices);

const noSubscription = () => () => undefined;

/**
 * Holds the one call of the signed-in application, following `voiceConnection`: joining
 * another channel leaves the first room, leaving voice, losing the server or channel and
 * signing out end it. Clicking the channel already joined only opens its view.
 */
export function VoiceConnectionProvider({ children }: { children: ReactNode }) {
  const store = useAppStoreApi();
  const roomServices = useContext(RoomServicesContext);
  const callServices = useContext(CallServicesContext);
  const roomId = useAppState((state) => state.voiceConnection?.roomId ?? null);
  const [call, setCall] = useState<VoiceCall | null>(() =>
    roomId ? new VoiceCall(roomId, store, roomServices, callServices) : null,
  );
  if ((call?.roomId ?? null) !== roomId) {
    setCall(roomId ? new VoiceCall(roomId, store, roomServices, callServices) : null);
  }

  useEffect(() => {
    if (!call) return;
    call.start();
    return () => call.stop();
  }, [call]);

  return <VoiceCallContext.Provider value={call}>{children}</VoiceCallContext.Provider>;
}

/** The running call, or none while no voice channel is joined or it is still starting. */
export function useVoiceCall(): VoiceCall | null {
  return useContext(VoiceCallContext);
}

/**
 * One part of the running call's state (idle while there is none). A component re-renders only
 * when its part changes: the speaking flag flips many times a second while the user talks, and
 * only the own tile follows it.
 */
export function useCallState<T>(call: VoiceCall | null, select: (snapshot: CallSnapshot) => T): T {
  return useSyncExternalStore(call?.subscribe ?? noSubscription, () =>
    select(call?.getSnapshot() ?? IDLE_CALL),
  );
}
