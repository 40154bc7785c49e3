import { clamp } from './shared.js';
import { quibHeight, quibWidth, randomBetween } from './helpers.js';
import { setAction, setFacing } from './sprite.js';
import {
  currentAttachedEdge, edgeTarget, findLandingEdge, findWallCatchEdge, finishAttach, getEdges, getWorld, movementRange,
  setVerticalAction,
} from './world.js';
import { ensureMoveTarget, maybeStartEdgeBehavior, settleMoveTarget } from './decisions.js';

export const easeOutCubic = (v) => 1 - (1 - v) ** 3;
export const easeInCubic = (v) => v ** 3;
export const easeOutBack = (v) => 1 + 2.5 * (v - 1) ** 3 + 1.5 * (v - 1) ** 2;

export function approach(current, target, amount) {
  if (current < target) return Math.min(current + amount, target);
  if (current > target) return Math.max(current - amount, target);
  return current;
}

export function runSpeed(ctx) {
  return ctx.config.motion.default_run_speed_x;
}

export function randomRunSpeed(ctx) {
  const jitter = clamp(ctx.config.behavior.speed_jitter, 0, 0.75);
  return runSpeed(ctx) * randomBetween(ctx, 1 - jitter, 1 + jitter);
}

export function randomHorizontalAcceleration(ctx) {
  const jitter = clamp(ctx.config.behavior.acceleration_jitter, 0, 0.85);
  return ctx.config.motion.horizontal_acceleration * randomBetween(ctx, 1 - jitter, 1 + jitter);
}

export function targetVelocityForDistance(distance, maxSpeed, acceleration) {
  if (distance === 0) return 0;
  const speed = acceleration > 0 ? Math.min(maxSpeed, Math.sqrt(2 * acceleration * Math.abs(distance))) : maxSpeed;
  return Math.sign(distance) * speed;
}

function gravity(ctx) {
  return ctx.config.motion.vertical_acceleration;
}

export function updateFree(ctx, delta, now) {
  const { state } = ctx;
  if (now < state.celebrateUntil) setAction(ctx, 'reviewed');
  if (state.edge === 'jumping' || state.edge === 'falling') {
    updateAir(ctx, delta);
    return;
  }
  const edge = currentAttachedEdge(ctx);
  if (!edge) return;
  if (now < state.pauseUntil) {
    holdOnEdge(ctx, edge);
    return;
  }
  if (edge.orientation === 'horizontal') updateHorizontalEdge(ctx, edge, delta, now);
  else updateVerticalEdge(ctx, edge, delta, now);
}

function holdOnEdge(ctx, edge) {
  const { state } = ctx;
  const range = movementRange(ctx, edge);
  if (edge.orientation === 'horizontal') {
    state.y = edge.y - quibHeight(ctx);
    if (range) state.x = clamp(state.x, range.min, range.max);
    return;
  }
  const target = edgeTarget(ctx, edge);
  if (target) state.x = target.x;
  if (range) state.y = clamp(state.y, range.min, range.max);
}

function updateAir(ctx, delta) {
  const { state } = ctx;
  const h = quibHeight(ctx);
  const previousX = state.x;
  const previousY = state.y;
  const previousBottom = state.y + h;
  applyFreeAirSteering(ctx, delta);
  state.x += state.vx * delta;
  state.vy += gravity(ctx) * delta;
  state.y += state.vy * delta;
  const wall = findWallCatchEdge(ctx, previousX, state.x, previousY, state.y);
  if (wall) {
    finishAttach(ctx, wall, { wallDirection: state.vy < 0 ? -1 : 1 });
    return;
  }
  const platform = findLandingEdge(ctx, previousBottom, state.y + h);
  if (platform) {
    finishAttach(ctx, platform, { landed: true });
    return;
  }
  const world = getWorld(ctx);
  if (state.y + h >= world.bottom) {
    state.y = world.bottom - h;
    finishAttach(ctx, 'floor', { landed: true });
    return;
  }
  setAction(ctx, 'jump');
}

// A step that ends on the target counts as reached, like one that passes it: otherwise a pet standing on the
// target while still too fast to settle would brake past it and walk away.
function reachedTarget(distance, position, target) {
  if (distance > 0) return position >= target;
  if (distance < 0) return position <= target;
  return true;
}

export function updateHorizontalEdge(ctx, edge, delta, now) {
  const { state } = ctx;
  const range = movementRange(ctx, edge);
  if (!range) return;
  state.y = edge.y - quibHeight(ctx);
  state.x = clamp(state.x, range.min, range.max);
  if (maybeStartEdgeBehavior(ctx, edge, now)) return;
  if (!ensureMoveTarget(ctx, edge)) return;
  const target = state.moveTarget;
  const w = quibWidth(ctx);
  const a = typeof target.acceleration === 'number' && target.acceleration >= 0 ? target.acceleration : randomHorizontalAcceleration(ctx);
  const d = target.value - state.x;
  const settleDistance = Math.max(2, Math.min(8, 0.06 * w));
  const settleSpeed = Math.max(8, 0.12 * target.speed);
  if (Math.abs(d) <= settleDistance && Math.abs(state.vx) <= settleSpeed) {
    state.x = clamp(target.value, range.min, range.max);
    state.vx = 0;
    state.targetVx = 0;
    settleMoveTarget(ctx, edge, now);
    return;
  }
  const desired = targetVelocityForDistance(d, target.speed, a);
  state.targetVx = desired;
  state.vx = a === 0 ? desired : approach(state.vx, desired, a * delta);
  state.x += state.vx * delta;
  if (reachedTarget(d, state.x, target.value)) {
    state.x = target.value;
    state.vx = 0;
    state.targetVx = 0;
  }
  if (state.x <= range.min) {
    state.x = range.min;
    state.vx = Math.max(state.vx, 0);
  } else if (state.x >= range.max) {
    state.x = range.max;
    state.vx = Math.min(state.vx, 0);
  }
  if (Math.abs(state.vx) > 6 || Math.abs(desired) > 6) {
    const direction = state.vx !== 0 ? state.vx : desired;
    setFacing(ctx, direction);
    setAction(ctx, direction >= 0 ? 'run_right' : 'run_left');
  } else {
    setAction(ctx, 'idle');
  }
}

export function updateVerticalEdge(ctx, edge, delta, now) {
  const { state } = ctx;
  const target = edgeTarget(ctx, edge);
  const range = movementRange(ctx, edge);
  if (!target || !range) return;
  state.x = target.x;
  state.y = clamp(state.y, range.min, range.max);
  if (maybeStartEdgeBehavior(ctx, edge, now)) return;
  if (!ensureMoveTarget(ctx, edge)) return;
  const move = state.moveTarget;
  const h = quibHeight(ctx);
  const a = typeof move.acceleration === 'number' && move.acceleration >= 0 ? move.acceleration : 0.45 * gravity(ctx);
  const d = move.value - state.y;
  const settleDistance = Math.max(2, Math.min(8, 0.05 * h));
  const settleSpeed = Math.max(6, 0.16 * move.speed);
  if (Math.abs(d) <= settleDistance && Math.abs(state.wallVelocity) <= settleSpeed) {
    state.y = clamp(move.value, range.min, range.max);
    state.wallVelocity = 0;
    settleMoveTarget(ctx, edge, now);
    return;
  }
  const desired = targetVelocityForDistance(d, move.speed, a);
  state.wallVelocity = a === 0 ? desired : approach(state.wallVelocity, desired, a * delta);
  state.wallDirection = Math.sign(state.wallVelocity) || Math.sign(desired) || state.wallDirection || -1;
  state.y += state.wallVelocity * delta;
  if (reachedTarget(d, state.y, move.value)) {
    state.y = move.value;
    state.wallVelocity = 0;
  }
  state.y = clamp(state.y, range.min, range.max);
  setVerticalAction(ctx, edge);
}

// Smallest t >= 0 with start + v t + g t^2 / 2 = target, or null.
function timeToReach(start, velocity, accel, target) {
  if (start >= target) return 0;
  const distance = target - start;
  if (accel === 0) return velocity > 0 ? distance / velocity : null;
  const discriminant = velocity * velocity + 2 * accel * distance;
  if (discriminant < 0) return null;
  const root = Math.sqrt(discriminant);
  const times = [(-velocity + root) / accel, (-velocity - root) / accel].filter((t) => t >= 0);
  return times.length ? Math.min(...times) : null;
}

function fastestTravelTime(distance, accel, topSpeed) {
  const s = Math.max(1, topSpeed);
  if (accel <= 0) return distance / s;
  const tAcc = s / accel;
  const dAcc = (accel * tAcc * tAcc) / 2;
  return distance <= dAcc ? Math.sqrt((2 * distance) / accel) : tAcc + (distance - dAcc) / s;
}

export function freeFallSeekVelocity(ctx) {
  const { state } = ctx;
  const g = gravity(ctx);
  const vmax = Math.max(40, 1.12 * runSpeed(ctx));
  const A = Math.max(120, ctx.config.motion.horizontal_acceleration);
  const h = quibHeight(ctx);
  const pad = ctx.PLATFORM.edgePadding;
  const world = getWorld(ctx);
  const top = state.y;
  const bottom = state.y + h;
  let best = null;
  for (const edge of getEdges(ctx)) {
    if (edge.orientation !== 'vertical') continue;
    const target = edgeTarget(ctx, edge);
    if (!target) continue;
    const distance = Math.abs(target.x - state.x);
    if (distance <= 3) continue;
    const usableTop = edge.y1 + pad;
    const usableBottom = edge.y2 - pad;
    if (top > usableBottom) continue;
    const enter = bottom >= usableTop ? 0 : timeToReach(bottom, state.vy, g, usableTop);
    const exit = timeToReach(top, state.vy, g, usableBottom);
    const floor = timeToReach(bottom, state.vy, g, world.bottom);
    if (enter === null || exit === null || floor === null) continue;
    const windowStart = Math.max(0, enter);
    const windowEnd = Math.min(exit, floor);
    if (windowEnd - windowStart <= 0) continue;
    const fastest = fastestTravelTime(distance, A, vmax);
    const latest = windowEnd - 0.03;
    if (fastest > latest) continue;
    const desiredTime = clamp(Math.max(fastest, windowStart + 0.04), 0.05, latest);
    const speed = clamp(distance / desiredTime, 0, vmax);
    const score = desiredTime + (0.2 * distance) / vmax;
    if (!best || score < best.score) best = { score, velocity: Math.sign(target.x - state.x) * speed };
  }
  return best ? best.velocity : 0;
}

export function applyFreeAirSteering(ctx, delta) {
  const { state } = ctx;
  if (state.airTarget) return;
  const A = Math.max(120, ctx.config.motion.horizontal_acceleration);
  state.targetVx = freeFallSeekVelocity(ctx);
  state.vx = approach(state.vx, state.targetVx, A * delta);
}
