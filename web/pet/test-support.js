// Test doubles for the engine: a recording DOM, scripted and seeded random sources, a settable clock and a bridge.
import { createEngine } from './engine.js';

export function createFakeDom({ screen = { availLeft: 0, availTop: 0, availWidth: 1920, availHeight: 1080 } } = {}) {
  const styles = new Map();
  const classes = new Map();
  const texts = new Map();
  const attributes = new Map();
  const frames = [];
  const timers = new Map();
  let nextTimer = 1;
  const classSet = (key) => {
    if (!classes.has(key)) classes.set(key, new Set());
    return classes.get(key);
  };
  const dom = {
    rootProperties: new Map(),
    writes: [],
    events: [],
    frames,
    timers,
    styles,
    attributes,
    has: () => true,
    setRootProperty(name, value) {
      dom.rootProperties.set(name, value);
      dom.writes.push([name, value]);
    },
    setStyle(key, property, value) {
      styles.set(`${key}.${property}`, value);
      dom.writes.push([`${key}.${property}`, value]);
    },
    readStyle: (key, property) => styles.get(`${key}.${property}`) ?? '',
    toggleClass: (key, name, on) => (on ? classSet(key).add(name) : classSet(key).delete(name)),
    hasClass: (key, name) => classSet(key).has(name),
    setText: (key, text) => texts.set(key, text),
    getText: (key) => texts.get(key) ?? '',
    setAttribute: (key, name, value) => attributes.set(`${key}@${name}`, value),
    focus() {},
    click() {},
    focusIsIn: () => false,
    addListener() {},
    screen: () => screen,
    requestFrame(callback) {
      frames.push(callback);
      return frames.length;
    },
    setTimer(callback, ms) {
      const id = nextTimer++;
      timers.set(id, { callback, ms });
      return id;
    },
    clearTimer: (id) => timers.delete(id),
    dispatchWindowEvent: (name) => dom.events.push(name),
    storage: () => null,
    // Runs the animation frames requested so far (not those they request in turn).
    flushFrames(now = 0) {
      const pending = frames.splice(0, frames.length);
      for (const callback of pending) callback(now);
      return pending.length;
    },
  };
  return dom;
}

export function scriptedRandom(values) {
  const queue = [...values];
  const source = () => {
    if (queue.length === 0) throw new Error('scripted random source exhausted');
    return queue.shift();
  };
  source.remaining = () => queue.length;
  return source;
}

// mulberry32: small, fast and good enough for distribution checks.
export function seededRandom(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

export function fakeBridge(handlers = {}) {
  const calls = [];
  const listeners = new Map();
  return {
    calls,
    listeners,
    invoke(command, args) {
      calls.push([command, args]);
      const handler = handlers[command];
      if (!handler) return Promise.resolve(undefined);
      try {
        return Promise.resolve(handler(args));
      } catch (error) {
        return Promise.reject(error);
      }
    },
    listen(event, handler) {
      listeners.set(event, handler);
      return Promise.resolve(() => {});
    },
    emit: () => Promise.resolve(undefined),
    convertFileSrc: (path) => `asset://${path}`,
  };
}

export function createTestEngine({ random = () => 0.5, bridge = fakeBridge(), world, dom = createFakeDom(), detect } = {}) {
  const clock = { now: 0 };
  const silent = { debug() {}, warn() {} };
  const ctx = createEngine({ random, now: () => clock.now, bridge, dom, detect, logger: silent });
  if (world) {
    ctx.nativeWorld = { ...world, right: world.left + world.width, bottom: world.top + world.height };
  }
  return { ctx, clock, dom, bridge };
}

export async function settle() {
  for (let i = 0; i < 20; i += 1) await Promise.resolve();
}
