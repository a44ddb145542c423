import { createContext, useContext, useEffect, useState } from 'react';
import { serviceEndpoints } from '../service/endpoints';
import { useAppStoreApi } from '../store/storeContext';
import { RoomConnection, type RoomConnectionDeps, type RoomMode } from './roomConnection';

/** What room connections are built with besides the store; tests hand in fakes. */
export type RoomServices = Omit<RoomConnectionDeps, 'store'>;

export const RoomServicesContext = createContext<RoomServices>({ endpoints: serviceEndpoints });

/**
 * The holder's connection to a room, running while the holder is shown. A new room gets a
 * new connection; the old one leaves its room first.
 */
export function useRoomConnection(roomId: string, mode: RoomMode): RoomConnection {
  const store = useAppStoreApi();
  const services = useContext(RoomServicesContext);
  const [connection, setConnection] = useState(
    () => new RoomConnection(roomId, mode, { store, ...services }),
  );
  if (connection.roomId !== roomId || connection.mode !== mode) {
    setConnection(new RoomConnection(roomId, mode, { store, ...services }));
  }

  useEffect(() => {
    connection.start();
    return () => connection.stop();
  }, [connection]);

  return connection;
}
