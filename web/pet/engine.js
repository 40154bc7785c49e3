import { DEFAULT_CONFIG, sanitizeConfig, emptySpriteFrameData, detectSpriteFrameData } from './shared.js';
import { createState, initialFrame, initialLayout, initialPlatform } from './state.js';

const silentBridge = {
  invoke: () => Promise.resolve(undefined),
  listen: () => Promise.resolve(() => {}),
  emit: () => Promise.resolve(undefined),
  convertFileSrc: (path) => path,
};

// One engine instance: the pet's state, the configuration in use, and everything the engine reaches outside itself
// (random source, page clock, bridge, DOM writer), so that its logic runs the same in tests and in the page.
export function createEngine({ random = Math.random, now, bridge = silentBridge, dom, detect, logger = console } = {}) {
  const clock = now ?? (() => globalThis.performance.now());
  const frame = initialFrame();
  const ctx = {
    random,
    now: clock,
    bridge: { ...silentBridge, ...bridge },
    dom,
    detect: detect ?? detectSpriteFrameData,
    logger,
    config: sanitizeConfig(DEFAULT_CONFIG),
    FRAME: frame,
    LAYOUT: initialLayout(),
    PLATFORM: initialPlatform(),
    spriteSheet: emptySpriteFrameData(frame),
    nativeWorld: null,
    lastPhysicsLayoutAt: 0,
    renderCache: new Map(),
    // Counts sprite-sheet loads so that only the newest one may apply its result.
    spriteLoadToken: 0,
    // The frame loop replaces this to be woken when something changes while it sleeps.
    wake: () => {},
    state: null,
  };
  ctx.state = createState(clock());
  return ctx;
}

export function logDebug(ctx, ...args) {
  ctx.logger?.debug?.(...args);
}

export function logWarn(ctx, ...args) {
  ctx.logger?.warn?.(...args);
}
