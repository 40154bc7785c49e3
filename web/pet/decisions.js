import { clamp, nonNegativeNumber, positiveNumber } from './shared.js';
import { quibHeight, quibWidth, randomBetween, randomInt, setDataAttribute, truncatedGaussian } from './helpers.js';
import { setAction, setFacing } from './sprite.js';
import {
  connectedBottomEdge, connectedSideEdge, connectedTopEdge, edgeTarget, finishAttach, getEdges, movementRange,
  setRunDirection,
} from './world.js';
import { randomHorizontalAcceleration, randomRunSpeed } from './motion.js';
import { maybeShowFreeRestChatter } from './stubs/bubble.js';
import { resetPlayAirJumps, startPlayJump } from './stubs/play.js';

export function livelinessMul(ctx, strength) {
  const liveliness = clamp(Number(ctx.config.behavior.liveliness) || 0, 0, 1);
  return 2 ** ((liveliness - 0.5) * 2 * strength);
}

function behaviorMs(ctx, key, fallback) {
  return nonNegativeNumber(ctx.config.behavior[key], fallback);
}

export function scheduleNextDecision(ctx, now) {
  const gap = positiveNumber(ctx.config.behavior.decision_min_ms, 1300) +
    ctx.random() * behaviorMs(ctx, 'decision_jitter_ms', 2600);
  ctx.state.nextDecisionAt = now + livelinessMul(ctx, -1) * gap;
}

export function restForAWhile(ctx, now, options = {}) {
  const { state } = ctx;
  state.moveTarget = null;
  state.vx = 0;
  state.targetVx = 0;
  state.wallVelocity = 0;
  const length = positiveNumber(ctx.config.behavior.pause_min_ms, 650) +
    ctx.random() * behaviorMs(ctx, 'pause_jitter_ms', 900);
  state.pauseUntil = now + livelinessMul(ctx, -0.7) * length;
  setAction(ctx, options.action ?? (ctx.random() < 0.68 ? 'idle' : 'wave'));
  maybeShowFreeRestChatter(ctx, now);
}

// The chances of one decision; rest is capped so that a lively setting can never make the pet only rest.
export function decisionChances(ctx) {
  const behavior = ctx.config.behavior;
  return {
    rest: clamp(behavior.rest_probability * livelinessMul(ctx, -0.6), 0, 0.6),
    local: behavior.local_jump_probability * livelinessMul(ctx, 0.6),
    platform: behavior.platform_switch_probability * livelinessMul(ctx, 0.6),
    arc: behavior.arc_jump_probability * livelinessMul(ctx, 0.6),
    idle: behavior.idle_probability * livelinessMul(ctx, -0.6),
    floorJump: behavior.floor_jump_probability * livelinessMul(ctx, 0.6),
  };
}

// One decision: its outcome name, or null when none is due. "none" keeps the pet walking.
export function decideEdgeBehavior(ctx, edge, now) {
  const { state } = ctx;
  if (!edge || now < state.nextDecisionAt) return null;
  scheduleNextDecision(ctx, now);
  const chances = decisionChances(ctx);
  const r = ctx.random();
  if (r < chances.rest) {
    restForAWhile(ctx, now);
    return 'rest';
  }
  if (edge.orientation === 'horizontal') {
    if (r < chances.rest + chances.local) return startLocalJump(ctx, edge) ? 'hop' : 'none';
    if (r < chances.rest + chances.local + chances.platform) {
      const platform = choosePlatformEdge(ctx, edge);
      if (platform && startArcJumpToEdge(ctx, platform)) return 'platform-jump';
    }
    if (r < chances.rest + chances.local + chances.platform + chances.arc) {
      return startSideHop(ctx, edge) ? 'side-hop' : 'none';
    }
  }
  if (ctx.random() < chances.idle) {
    restForAWhile(ctx, now, { action: ctx.random() < 0.55 ? 'idle' : 'wave' });
    return 'idle-rest';
  }
  if (edge.id === 'floor' && ctx.random() < chances.floorJump) return startLocalJump(ctx, edge) ? 'floor-hop' : 'none';
  return 'none';
}

export function maybeStartEdgeBehavior(ctx, edge, now) {
  const outcome = decideEdgeBehavior(ctx, edge, now);
  if (outcome !== null) setDataAttribute(ctx, 'stage', 'data-decision', outcome);
  return outcome !== null && outcome !== 'none';
}

function startSideHop(ctx, edge) {
  const { state } = ctx;
  const range = movementRange(ctx, edge);
  if (!range) return false;
  const w = quibWidth(ctx);
  const direction = ctx.random() < 0.5 ? -1 : 1;
  const distance = randomBetween(ctx, 0.65 * w, Math.min(0.45 * range.span, 3 * w));
  const targetX = clamp(state.x + direction * distance, range.min, range.max);
  const flight = randomBetween(ctx, 0.52, 0.88);
  return startLocalJump(ctx, edge, { vx: (targetX - state.x) / flight, hopsRemaining: 0 });
}

export function ensureMoveTarget(ctx, edge) {
  const target = ctx.state.moveTarget;
  if (target && target.edgeId === edge.id && movementRange(ctx, edge)) return true;
  return chooseMoveTarget(ctx, edge);
}

function chooseTransfer(ctx, edge, range) {
  if (edge.orientation === 'horizontal') {
    const ends = ['left', 'right'].filter((side) => connectedSideEdge(ctx, edge, side));
    if (ends.length === 0 || ctx.random() >= 0.16) return null;
    const side = ends[Math.floor(ctx.random() * ends.length)];
    return { transferSide: side, value: side === 'left' ? range.min : range.max };
  }
  if (ctx.random() >= 0.18) return null;
  const ends = [];
  if (connectedTopEdge(ctx, edge)) ends.push({ transferTop: true, value: range.min });
  if (connectedBottomEdge(ctx, edge)) ends.push({ transferBottom: true, value: range.max });
  if (edge.kind === 'desktopLeftWall' || edge.kind === 'desktopRightWall') return { transferFloor: true, value: range.max };
  if (ends.length === 0) return null;
  return ends[Math.floor(ctx.random() * ends.length)];
}

export function chooseMoveTarget(ctx, edge) {
  const { state } = ctx;
  const range = movementRange(ctx, edge);
  if (!range) return false;
  const horizontal = edge.orientation === 'horizontal';
  const w = quibWidth(ctx);
  const centre = (range.min + range.max) / 2;
  const ratio = clamp(clamp(ctx.config.behavior.roam_sigma_ratio, 0.05, 0.5) * livelinessMul(ctx, 0.6), 0.05, 0.5);
  const sigma = Math.max(0.35 * w, range.span * ratio);
  const minTravel = Math.min(0.22 * range.span, horizontal ? w : quibHeight(ctx));
  const current = horizontal ? state.x : state.y;
  const transfer = chooseTransfer(ctx, edge, range);
  let value = transfer?.value;
  if (!transfer) {
    for (let attempt = 0; attempt < 6; attempt += 1) {
      value = truncatedGaussian(ctx, centre, sigma, range.min, range.max);
      if (range.span < 1.4 * minTravel || Math.abs(value - current) >= minTravel) break;
    }
  }
  const motion = ctx.config.motion;
  state.moveTarget = {
    edgeId: edge.id,
    axis: range.axis,
    value,
    transferSide: transfer?.transferSide ?? null,
    transferTop: transfer?.transferTop === true,
    transferBottom: transfer?.transferBottom === true,
    transferFloor: transfer?.transferFloor === true,
    speed: horizontal ? randomRunSpeed(ctx) : motion.wall_climb_speed * randomBetween(ctx, 0.72, 1.36),
    acceleration: horizontal
      ? randomHorizontalAcceleration(ctx)
      : motion.vertical_acceleration * randomBetween(ctx, 0.28, 0.62),
  };
  return true;
}

export function settleMoveTarget(ctx, edge, now) {
  const target = ctx.state.moveTarget;
  if (target?.transferSide) {
    const wall = connectedSideEdge(ctx, edge, target.transferSide);
    if (wall) {
      finishAttach(ctx, wall, { wallDirection: edge.kind === 'desktopFloor' ? -1 : 1 });
      return true;
    }
  } else if (target?.transferTop || target?.transferBottom) {
    const next = target.transferTop ? connectedTopEdge(ctx, edge) : connectedBottomEdge(ctx, edge);
    if (next) {
      finishAttach(ctx, next, { vxDirection: edge.kind === 'windowLeft' ? 1 : -1 });
      return true;
    }
  } else if (target?.transferFloor && (edge.kind === 'desktopLeftWall' || edge.kind === 'desktopRightWall')) {
    const direction = edge.kind === 'desktopLeftWall' ? 1 : -1;
    setRunDirection(ctx, direction, { immediate: true });
    finishAttach(ctx, 'floor', { vxDirection: direction });
    return true;
  }
  restForAWhile(ctx, now);
  scheduleNextDecision(ctx, now);
  return true;
}

export function horizontalEdgesForTravel(ctx, excludeId) {
  return getEdges(ctx).filter((edge) => edge.orientation === 'horizontal' && edge.id !== excludeId && movementRange(ctx, edge));
}

export function choosePlatformEdge(ctx, current) {
  const { state } = ctx;
  const candidates = horizontalEdgesForTravel(ctx, current?.id);
  if (candidates.length === 0) return null;
  const w = quibWidth(ctx);
  const h = quibHeight(ctx);
  const weights = candidates.map((edge) => {
    const landingX = truncatedGaussian(ctx, (edge.x1 + edge.x2 - w) / 2, (edge.x2 - edge.x1) / 4, edge.x1, edge.x2 - w);
    const target = edgeTarget(ctx, edge, { x: landingX, y: state.y });
    const distance = target
      ? Math.hypot(target.x + w / 2 - (state.x + w / 2), edge.y - (state.y + h))
      : 100000;
    return 1 / Math.max(160, distance);
  });
  let r = ctx.random() * weights.reduce((sum, weight) => sum + weight, 0);
  for (let index = 0; index < candidates.length; index += 1) {
    r -= weights[index];
    if (r <= 0) return candidates[index];
  }
  return candidates[candidates.length - 1];
}

export function startLocalJump(ctx, edge, options = {}) {
  const { state } = ctx;
  if (edge?.orientation !== 'horizontal') return false;
  const hops = Number.isFinite(options.hopsRemaining) ? Math.max(0, options.hopsRemaining) : randomInt(ctx, 0, 2);
  state.airTarget = { edgeId: edge.id, hopsRemaining: hops };
  state.moveTarget = null;
  state.edge = 'jumping';
  state.attachedEdge = null;
  state.behavior = 'air';
  state.vx = Number.isFinite(options.vx) ? options.vx : 0;
  state.targetVx = state.vx;
  const multiplier = Number.isFinite(options.velocityMultiplier) ? options.velocityMultiplier : randomBetween(ctx, 0.58, 0.95);
  state.vy = ctx.config.motion.jump_velocity_y * multiplier;
  if (options.playJump) {
    resetPlayAirJumps(ctx);
    startPlayJump(ctx, options.now ?? ctx.now());
  }
  if (state.vx !== 0) setFacing(ctx, state.vx);
  setAction(ctx, 'jump');
  return true;
}

export function startArcJumpToEdge(ctx, edge) {
  const { state } = ctx;
  const range = movementRange(ctx, edge);
  if (!range) return false;
  const w = quibWidth(ctx);
  const landingX = truncatedGaussian(ctx, (range.min + range.max) / 2, Math.max(w, 0.24 * range.span), range.min, range.max);
  const landingY = edge.y - quibHeight(ctx);
  const flight = randomBetween(ctx, 0.62, 1.18);
  const gravity = ctx.config.motion.vertical_acceleration;
  const dx = landingX - state.x;
  const dy = landingY - state.y;
  state.airTarget = { edgeId: edge.id, hopsRemaining: 0 };
  state.moveTarget = null;
  state.edge = 'jumping';
  state.attachedEdge = null;
  state.behavior = 'air';
  state.vx = clamp(dx / flight, -520, 520);
  state.targetVx = state.vx;
  state.vy = clamp((dy - (gravity * flight * flight) / 2) / flight, -760, -160);
  if (state.vx !== 0) setFacing(ctx, state.vx);
  setAction(ctx, 'jump');
  return true;
}
