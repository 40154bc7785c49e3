// Defines the native bridge object window.__MOXTAIL__ in app-origin pages, synchronously at document
// creation. Calls made before the channel is connected are queued and sent in order once it is.
// The host puts the channel library where __QWEBCHANNEL__ stands and this window's label in LABEL.
(function (LABEL) {
  'use strict';
  if (location.protocol !== 'moxtail:' || location.host !== 'app' || window.__MOXTAIL__) return;
  if (typeof qt === 'undefined' || !qt.webChannelTransport) return;
  // __QWEBCHANNEL__

  const PART_SIZE = 256 * 1024;
  const ASSET_PREFIX = 'moxtail://app/__asset__/';
  let nextId = 1;
  let transport = null;
  const queued = [];
  const pending = new Map();
  const listeners = new Map();
  let nextListenerId = 1;
  let incoming = [];

  function sendFrame(text) {
    if (!transport) {
      queued.push(text);
      return;
    }
    // Large calls cross in pieces: every piece but the last through sendPart.
    let offset = 0;
    while (text.length - offset > PART_SIZE) {
      transport.sendPart(text.slice(offset, offset + PART_SIZE));
      offset += PART_SIZE;
    }
    transport.send(offset === 0 ? text : text.slice(offset));
  }

  // Long lists of bytes (an avatar pack) cross as Base64 text, named in the frame's "bin" list; the core
  // turns them back into the same list. JSON of 32 MiB of numbers would be about 150 MB of text.
  const BYTES_AS_TEXT_FROM = 1024;
  function isByteList(value) {
    if (!Array.isArray(value) || value.length < BYTES_AS_TEXT_FROM) return false;
    for (let i = 0; i < value.length; i += 1) {
      const byte = value[i];
      if (typeof byte !== 'number' || (byte & 255) !== byte) return false;
    }
    return true;
  }
  function byteListText(value) {
    const parts = [];
    for (let i = 0; i < value.length; i += 0x8000) parts.push(String.fromCharCode.apply(null, value.slice(i, i + 0x8000)));
    return btoa(parts.join(''));
  }
  function frameFor(id, cmd, args) {
    if (args === undefined) return { id, cmd };
    if (args === null || typeof args !== 'object' || Array.isArray(args)) return { id, cmd, args };
    let copy = null;
    const bin = [];
    for (const key of Object.keys(args)) {
      if (!isByteList(args[key])) continue;
      if (!copy) copy = { ...args };
      copy[key] = byteListText(args[key]);
      bin.push(key);
    }
    return copy ? { id, cmd, args: copy, bin } : { id, cmd, args };
  }

  function call(cmd, args) {
    return new Promise((resolve, reject) => {
      const id = nextId++;
      let text;
      try {
        text = JSON.stringify(frameFor(id, cmd, args));
      } catch (error) {
        reject(String(error));
        return;
      }
      pending.set(id, { resolve, reject });
      sendFrame(text);
    });
  }

  function dispatchEvent(name, payload) {
    const handlers = listeners.get(name);
    if (!handlers) return;
    for (const [id, handler] of Array.from(handlers)) {
      try {
        handler({ event: name, id, payload });
      } catch (error) {
        console.error(error);
      }
    }
  }

  function receive(text) {
    let frame;
    try {
      frame = JSON.parse(text);
    } catch (error) {
      console.error('bridge: unreadable frame', error);
      return;
    }
    if (frame.t === 'e') {
      dispatchEvent(frame.n, frame.p);
    } else if (frame.t === 'r') {
      const entry = pending.get(frame.id);
      if (!entry) return;
      pending.delete(frame.id);
      if (frame.ok) entry.resolve(frame.v);
      else entry.reject(frame.e);
    }
  }

  function listen(name, handler) {
    if (typeof handler !== 'function') return Promise.reject('listen needs a handler');
    let handlers = listeners.get(name);
    if (!handlers) listeners.set(name, (handlers = new Map()));
    const id = nextListenerId++;
    handlers.set(id, handler);
    return Promise.resolve(() => {
      handlers.delete(id);
    });
  }

  let currentWindow = null;
  function getCurrentWindow() {
    if (!currentWindow) {
      currentWindow = Object.freeze({
        label: LABEL,
        startDragging: () => call('plugin:window|start_dragging'),
        hide: () => call('plugin:window|hide'),
        show: () => call('plugin:window|show'),
        close: () => call('plugin:window|close'),
        setPosition: (position) => call('plugin:window|set_position', { value: position }),
        innerSize: () => call('plugin:window|inner_size'),
        outerPosition: () => call('plugin:window|outer_position'),
        scaleFactor: () => call('plugin:window|scale_factor'),
        isVisible: () => call('plugin:window|is_visible'),
      });
    }
    return currentWindow;
  }

  Object.defineProperty(window, '__MOXTAIL__', {
    value: Object.freeze({
      core: Object.freeze({
        invoke: (cmd, args) => call(String(cmd), args),
        convertFileSrc: (path) => ASSET_PREFIX + encodeURIComponent(String(path)),
      }),
      event: Object.freeze({
        listen,
        emit: (name, payload) => call('plugin:event|emit', { event: String(name), payload: payload === undefined ? null : payload }),
      }),
      window: Object.freeze({ getCurrentWindow }),
      dialog: Object.freeze({ open: (options) => call('plugin:dialog|open', { options: options || {} }) }),
    }),
    configurable: false,
    enumerable: false,
    writable: false,
  });

  new QWebChannel(qt.webChannelTransport, (channel) => {
    const bridge = channel.objects.bridge;
    bridge.deliverPart.connect((piece) => incoming.push(piece));
    bridge.deliver.connect((last) => {
      if (incoming.length === 0) {
        receive(last);
      } else {
        incoming.push(last);
        const text = incoming.join('');
        incoming = [];
        receive(text);
      }
    });
    transport = bridge;
    for (const text of queued.splice(0)) sendFrame(text);
  });
})(__MOXTAIL_WINDOW_LABEL__);
