import WebSocket from 'ws';

type Frame = { type?: string; [field: string]: unknown };

/** Resolves with the first frame of the given type; a refusal of the room rejects. */
function nextFrame(socket: WebSocket, type: string): Promise<Frame> {
  return new Promise((resolve, reject) => {
    const onMessage = (data: WebSocket.RawData) => {
      const frame = JSON.parse(data.toString()) as Frame;
      if (frame.type === 'ChatDenied' || frame.type === 'VoiceDenied') {
        finish();
        reject(new Error(`${frame.type}: ${String(frame.message)}`));
      } else if (frame.type === type) {
        finish();
        resolve(frame);
      }
    };
    const onClose = () => {
      finish();
      reject(new Error(`the room socket closed while waiting for ${type}`));
    };
    const finish = () => {
      socket.off('message', onMessage);
      socket.off('close', onClose);
    };
    socket.on('message', onMessage);
    socket.on('close', onClose);
  });
}

/**
 * Sends a chat message into a channel the way a client's room connection does: identify,
 * join the room, send. Resolves once the service has handled the message.
 */
export async function sendChatThroughRoom(
  serviceUrl: string,
  token: string,
  roomId: string,
  text: string,
): Promise<void> {
  const socket = new WebSocket(`${serviceUrl.replace(/^http/, 'ws')}/ws`);
  try {
    await new Promise((resolve, reject) => {
      socket.once('open', resolve);
      socket.once('error', reject);
    });
    const identified = nextFrame(socket, 'Identified');
    socket.send(JSON.stringify({ type: 'Identify', token }));
    await identified;
    // Frames are handled in order: the answer to a second Identify comes after the message.
    const handled = nextFrame(socket, 'Error');
    socket.send(JSON.stringify({ type: 'JoinRoom', room_id: roomId }));
    socket.send(JSON.stringify({ type: 'ChatMessage', text }));
    socket.send(JSON.stringify({ type: 'Identify', token }));
    await handled;
  } finally {
    socket.close();
  }
}
