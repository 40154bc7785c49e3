// The pet page's own bridge: read once when the script is evaluated and kept for the life of the page.
const bridge = typeof window !== 'undefined' ? window.__MOXTAIL__ ?? null : null;

const coreInvoke = bridge?.core?.invoke;
const coreConvert = bridge?.core?.convertFileSrc;
const eventListen = bridge?.event?.listen;
const eventEmit = bridge?.event?.emit;

export const invoke =
  typeof coreInvoke === 'function'
    ? (command, args) => (args === undefined ? coreInvoke(command) : coreInvoke(command, args))
    : () => Promise.resolve(undefined);
export const listen =
  typeof eventListen === 'function' ? (event, handler) => eventListen(event, handler) : () => Promise.resolve(() => {});
export const emit =
  typeof eventEmit === 'function' ? (event, payload) => eventEmit(event, payload) : () => Promise.resolve(undefined);
export const convertFileSrc =
  typeof coreConvert === 'function' ? (path, protocol) => coreConvert(path, protocol) : (path) => path;

const platform = typeof navigator !== 'undefined' ? navigator.platform || '' : '';
// The play keys use Meta in place of Alt on Apple systems.
export const IS_MAC = /Mac|iPhone|iPad|iPod/.test(platform);
