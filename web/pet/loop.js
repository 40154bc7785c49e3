import { PHYSICS_LAYOUT_INTERVAL_MS } from './state.js';
import { setDataAttribute } from './helpers.js';
import { nextSpriteFrameDelayMs, updateSprite } from './sprite.js';
import { refreshPlatformWindows } from './world.js';
import { requestLayout } from './layout.js';
import { updatePhysics } from './physics.js';
import { updateBubbleLifecycle } from './stubs/bubble.js';
import { updatePlayResetHold } from './stubs/play.js';

const MAX_STEP_SECONDS = 0.05;
const FRAME_SECONDS = 1 / 60;
// Below this a timer saves nothing over the next animation frame.
const MIN_SLEEP_MS = 34;

export function requestPhysicsLayout(ctx, now) {
  if (ctx.state.lastLayout && now - ctx.lastPhysicsLayoutAt < PHYSICS_LAYOUT_INTERVAL_MS) return;
  ctx.lastPhysicsLayoutAt = now;
  requestLayout(ctx, { reason: 'physics-tick', visibility: 'visible', priority: 'background' });
}

// Milliseconds the loop may sleep because nothing on screen changes before then, or null while anything moves.
export function restingSleepMs(ctx, now) {
  const { state } = ctx;
  if (state.dragging || state.teleport || state.mode === 'play') return null;
  const last = state.lastLayout;
  if (!last || state.layoutBusy || state.layoutDirty) return null;
  // The window must have caught up with the pet before the loop stops laying it out.
  if (Math.round(state.x - last.quibX) !== last.windowX || Math.round(state.y - last.quibY) !== last.windowY) return null;
  if (state.playResetHold.active) return null;
  if (state.bubbleVisible && state.bubbleAutoHideAt > 0 && !state.bubblePaused) return null;
  const deadlines = [now + nextSpriteFrameDelayMs(ctx)];
  if (state.mode === 'free') {
    if (state.behavior !== 'attached' || now >= state.pauseUntil) return null;
    deadlines.push(state.pauseUntil);
  } else if (state.mode !== 'standby') {
    return null;
  }
  if (state.nextPlatformRefreshAt > now) deadlines.push(state.nextPlatformRefreshAt);
  if (state.bubbleClosingUntil > now) deadlines.push(state.bubbleClosingUntil);
  const delay = Math.min(...deadlines) - now;
  return delay >= MIN_SLEEP_MS ? delay : null;
}

export function tick(ctx, loop, now) {
  const { state } = ctx;
  const elapsed = loop.previousNow === null ? 0 : Math.max(0, (now - loop.previousNow) / 1000);
  const delta = Math.min(elapsed, MAX_STEP_SECONDS);
  // After a sleep only the sprite clock needs the whole gap; physics resumes with one ordinary frame step.
  const spriteDelta = loop.slept ? elapsed : delta;
  const physicsDelta = loop.slept ? Math.min(delta, FRAME_SECONDS) : delta;
  loop.previousNow = now;
  loop.slept = false;
  updateBubbleLifecycle(ctx, now);
  updatePlayResetHold(ctx, now);
  refreshPlatformWindows(ctx, now);
  updatePhysics(ctx, physicsDelta, now);
  updateSprite(ctx, spriteDelta);
  requestPhysicsLayout(ctx, now);
  setDataAttribute(ctx, 'stage', 'data-mode', state.mode);
  setDataAttribute(ctx, 'stage', 'data-behavior', state.behavior);
  setDataAttribute(ctx, 'stage', 'data-edge', state.edge);
}

// The frame loop: every animation frame while the pet moves, a timer to the next due change while it rests.
export function startFrameLoop(ctx) {
  const loop = { previousNow: null, slept: false, frameId: null, timerId: null };
  const runFrame = (now) => {
    loop.frameId = null;
    tick(ctx, loop, now);
    scheduleNext(now);
  };
  const requestFrame = () => {
    if (loop.frameId === null) loop.frameId = ctx.dom.requestFrame(runFrame);
  };
  const scheduleNext = (now) => {
    const sleep = restingSleepMs(ctx, now);
    if (sleep === null) {
      requestFrame();
      return;
    }
    loop.slept = true;
    loop.timerId = ctx.dom.setTimer(() => {
      loop.timerId = null;
      requestFrame();
    }, sleep);
  };
  ctx.wake = () => {
    if (loop.timerId === null) return;
    ctx.dom.clearTimer(loop.timerId);
    loop.timerId = null;
    requestFrame();
  };
  requestFrame();
  return loop;
}
