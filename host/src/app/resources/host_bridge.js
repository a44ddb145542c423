// The page's way to the host: window.__ZEPHRO_HOST__ with invoke(command, args) → Promise and
// listen(event, handler) → unlisten. Runs inside the injected script's function scope, after
// qwebchannel.js, so QWebChannel is a local name here.

const pendingCalls = new Map();
const listeners = new Map();
let nextCallId = 1;

function deliverEvent(name, payloadJson) {
  const handlers = listeners.get(name);
  if (!handlers) return;
  let payload = null;
  try {
    payload = JSON.parse(payloadJson);
  } catch (error) {
    console.error('[zephro host] unreadable payload for', name, error);
    return;
  }
  for (const handler of [...handlers]) {
    try {
      handler(payload);
    } catch (error) {
      console.error('[zephro host] listener of', name, 'failed:', error);
    }
  }
}

function settleCall(callId, ok, answer) {
  const call = pendingCalls.get(callId);
  if (!call) return;
  pendingCalls.delete(callId);
  if (!ok) {
    call.reject(new Error(answer));
    return;
  }
  try {
    call.resolve(JSON.parse(answer));
  } catch (error) {
    call.reject(error);
  }
}

// The channel's transport appears with the document; calls made before it is connected wait.
const commandsReady = new Promise((resolve, reject) => {
  const connect = () => {
    const transport = window.qt && window.qt.webChannelTransport;
    if (!transport) {
      reject(new Error('the Zephro host channel is unavailable'));
      return;
    }
    new QWebChannel(transport, (channel) => {
      const { zephroCommands, zephroEvents } = channel.objects;
      zephroEvents.eventEmitted.connect(deliverEvent);
      zephroCommands.replied.connect(settleCall);
      resolve(zephroCommands);
    });
  };
  if (window.qt && window.qt.webChannelTransport) {
    connect();
  } else {
    document.addEventListener('DOMContentLoaded', connect, { once: true });
  }
});

function invoke(command, args) {
  if (typeof command !== 'string') {
    return Promise.reject(new TypeError('command must be a string'));
  }
  let argumentsJson;
  try {
    argumentsJson = JSON.stringify(args === undefined ? null : args);
  } catch (error) {
    return Promise.reject(error);
  }
  return commandsReady.then(
    (commands) =>
      new Promise((resolve, reject) => {
        const callId = nextCallId++;
        pendingCalls.set(callId, { resolve, reject });
        commands.invoke(callId, command, argumentsJson);
      }),
  );
}

function listen(event, handler) {
  if (typeof event !== 'string' || typeof handler !== 'function') {
    throw new TypeError('listen(event: string, handler: function)');
  }
  if (!listeners.has(event)) listeners.set(event, new Set());
  listeners.get(event).add(handler);
  return () => {
    const handlers = listeners.get(event);
    if (handlers) handlers.delete(handler);
  };
}

Object.defineProperty(window, '__ZEPHRO_HOST__', {
  value: Object.freeze({ invoke, listen }),
  enumerable: false,
  configurable: false,
  writable: false,
});
