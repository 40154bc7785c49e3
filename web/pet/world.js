import { clamp, positiveNumber } from './shared.js';
import { quibHeight, quibWidth } from './helpers.js';
import { logDebug } from './engine.js';
import { setAction, setFacing } from './sprite.js';
import { freeFallSeekVelocity, runSpeed } from './motion.js';
import { startLocalJump } from './decisions.js';
import { isPlayDropThroughEdge, playGamePlatformEdges, resetPlayAirJumps } from './stubs/play.js';

export async function refreshNativeWorld(ctx) {
  ctx.nativeWorld = null;
  try {
    const bounds = await ctx.bridge.invoke('get_display_bounds');
    if (!bounds?.available) return;
    const width = positiveNumber(bounds.width, 0);
    const height = positiveNumber(bounds.height, 0);
    if (width < ctx.PLATFORM.minWidth || height < ctx.PLATFORM.minHeight) return;
    const left = Number.isFinite(Number(bounds.left)) ? Number(bounds.left) : 0;
    const top = Number.isFinite(Number(bounds.top)) ? Number(bounds.top) : 0;
    ctx.nativeWorld = makeWorld(left, top, width, height);
  } catch (error) {
    logDebug(ctx, 'Native display bounds unavailable, using browser screen:', error);
  }
}

function makeWorld(left, top, width, height) {
  return { left, top, right: left + width, bottom: top + height, width, height };
}

function finiteOr(value, fallback) {
  const number = Number(value);
  return Number.isFinite(number) ? number : fallback;
}

export function getWorld(ctx) {
  if (ctx.nativeWorld) return ctx.nativeWorld;
  const screen = ctx.dom.screen() ?? {};
  const width = Number(screen.availWidth) || Number(screen.width) || 1280;
  const height = Number(screen.availHeight) || Number(screen.height) || 720;
  return makeWorld(finiteOr(screen.availLeft, 0), finiteOr(screen.availTop, 0), width, height);
}

export function keepInsideWorld(ctx) {
  const { state } = ctx;
  const world = getWorld(ctx);
  state.x = Math.min(Math.max(state.x, world.left), world.right - quibWidth(ctx));
  state.y = Math.min(Math.max(state.y, world.top), world.bottom - quibHeight(ctx));
}

export async function refreshPlatformWindows(ctx, now, force = false) {
  const { state } = ctx;
  if (state.platformRefreshBusy || (!force && now < state.nextPlatformRefreshAt)) return;
  state.platformRefreshBusy = true;
  state.nextPlatformRefreshAt = now + ctx.PLATFORM.refreshMs;
  try {
    const answer = await ctx.bridge.invoke('get_platform_windows');
    state.platformWindows = sanitizePlatformWindows(ctx, Array.isArray(answer) ? answer : []);
  } catch (error) {
    logDebug(ctx, 'Platform window refresh skipped:', error);
    state.platformWindows = [];
    state.nextPlatformRefreshAt = ctx.now() + ctx.PLATFORM.retryMs;
  } finally {
    state.platformRefreshBusy = false;
  }
}

function sanitizePlatformWindows(ctx, list) {
  const world = getWorld(ctx);
  const kept = [];
  for (const entry of list) {
    const win = {
      id: Number(entry?.id), x: Number(entry?.x), y: Number(entry?.y),
      width: Number(entry?.width), height: Number(entry?.height),
    };
    if (![win.id, win.x, win.y, win.width, win.height].every(Number.isFinite)) continue;
    if (win.width < ctx.PLATFORM.minWidth || win.height < ctx.PLATFORM.minHeight) continue;
    const overlaps = win.x + win.width > world.left && win.x < world.right && win.y + win.height > world.top &&
      win.y < world.bottom;
    if (overlaps) kept.push(win);
  }
  return kept;
}

export function getEdges(ctx) {
  const world = getWorld(ctx);
  const w = quibWidth(ctx);
  const h = quibHeight(ctx);
  const pad = ctx.PLATFORM.edgePadding;
  const edges = [
    { id: 'floor', kind: 'desktopFloor', orientation: 'horizontal', x1: world.left, x2: world.right, y: world.bottom },
    { id: 'leftWall', kind: 'desktopLeftWall', orientation: 'vertical', side: 'left', x: world.left, y1: world.top, y2: world.bottom },
    { id: 'rightWall', kind: 'desktopRightWall', orientation: 'vertical', side: 'right', x: world.right, y1: world.top, y2: world.bottom },
  ];
  for (const win of ctx.state.platformWindows) {
    const L = win.x;
    const R = win.x + win.width;
    const T = win.y;
    const B = win.y + win.height;
    const X1 = clamp(L, world.left, world.right);
    const X2 = clamp(R, world.left, world.right);
    const Y1 = clamp(T, world.top, world.bottom);
    const Y2 = clamp(B, world.top, world.bottom);
    const prefix = `window:${win.id}`;
    const wideEnough = X2 - X1 >= w + 2 * pad;
    if (wideEnough && T - h >= world.top) {
      edges.push({ id: `${prefix}:top`, kind: 'windowTop', orientation: 'horizontal', x1: X1, x2: X2, y: T, windowId: win.id });
    }
    if (wideEnough && B <= world.bottom) {
      edges.push({ id: `${prefix}:bottom`, kind: 'windowBottom', orientation: 'horizontal', x1: X1, x2: X2, y: B, windowId: win.id });
    }
    if (Y2 - Y1 >= h + 2 * pad) {
      if (L - w >= world.left) {
        edges.push({ id: `${prefix}:left`, kind: 'windowLeft', orientation: 'vertical', side: 'left', x: L, y1: Y1, y2: Y2, windowId: win.id });
      }
      if (R + w <= world.right) {
        edges.push({ id: `${prefix}:right`, kind: 'windowRight', orientation: 'vertical', side: 'right', x: R, y1: Y1, y2: Y2, windowId: win.id });
      }
    }
  }
  const game = ctx.state.playGame;
  if (ctx.state.mode === 'play' && game.active && game.mode !== 'raw') edges.push(...playGamePlatformEdges(ctx));
  return edges;
}

export function findEdgeById(ctx, id) {
  if (id === null || id === undefined) return null;
  return getEdges(ctx).find((edge) => edge.id === id) ?? null;
}

export function resolveEdge(ctx, edgeOrId) {
  return findEdgeById(ctx, typeof edgeOrId === 'object' && edgeOrId !== null ? edgeOrId.id : edgeOrId);
}

export function movementRange(ctx, edge) {
  if (!edge) return null;
  if (edge.orientation === 'horizontal') {
    const w = quibWidth(ctx);
    let min = edge.x1;
    let max = edge.x2 - w;
    if (edge.kind === 'gamePlatform') {
      const p = Math.max(0, Math.min(ctx.PLATFORM.edgePadding, 0.18 * (edge.x2 - edge.x1)));
      min = edge.x1 - w / 2 + p;
      max = edge.x2 - w / 2 - p;
      if (max < min) min = max = (edge.x1 + edge.x2 - w) / 2;
    }
    if (max < min) return null;
    return { axis: 'x', min, max, span: max - min };
  }
  const min = edge.y1;
  const max = edge.y2 - quibHeight(ctx);
  if (max < min) return null;
  return { axis: 'y', min, max, span: max - min };
}

// The wall is on the pet's left for the left desktop wall and a window's right side.
export function wallOnLeft(edge) {
  return edge.kind === 'desktopLeftWall' || edge.kind === 'windowRight';
}

export function edgeTarget(ctx, edge, source = ctx.state) {
  if (!edge) return null;
  const range = movementRange(ctx, edge);
  if (!range) return null;
  if (edge.orientation === 'horizontal') {
    return { x: clamp(source.x, range.min, range.max), y: edge.y - quibHeight(ctx) };
  }
  const x = wallOnLeft(edge) ? edge.x : edge.x - quibWidth(ctx);
  return { x, y: clamp(source.y, range.min, range.max) };
}

function edgeInList(ctx, id) {
  return findEdgeById(ctx, id);
}

export function connectedSideEdge(ctx, edge, side) {
  if (!edge) return null;
  if (edge.kind === 'desktopFloor') return edgeInList(ctx, side === 'left' ? 'leftWall' : 'rightWall');
  if (edge.kind === 'windowTop' || edge.kind === 'windowBottom') return edgeInList(ctx, `window:${edge.windowId}:${side}`);
  return null;
}

export function connectedTopEdge(ctx, edge) {
  if (edge?.kind !== 'windowLeft' && edge?.kind !== 'windowRight') return null;
  return edgeInList(ctx, `window:${edge.windowId}:top`);
}

export function connectedBottomEdge(ctx, edge) {
  if (edge?.kind !== 'windowLeft' && edge?.kind !== 'windowRight') return null;
  return edgeInList(ctx, `window:${edge.windowId}:bottom`);
}

function centreInside(ctx, edge, centreX) {
  const pad = ctx.PLATFORM.edgePadding;
  return centreX >= edge.x1 + pad && centreX <= edge.x2 - pad;
}

function overlapsVertically(ctx, edge, top, bottom) {
  const pad = ctx.PLATFORM.edgePadding;
  return bottom >= edge.y1 + pad && top <= edge.y2 - pad;
}

function nearest(items) {
  let best = null;
  for (const item of items) if (!best || item.distance < best.distance) best = item;
  return best?.edge ?? null;
}

export function horizontalSupportEdgeAtCurrentPosition(ctx, tolerance = 10) {
  const { state } = ctx;
  const bottom = state.y + quibHeight(ctx);
  const centreX = state.x + quibWidth(ctx) / 2;
  return nearest(getEdges(ctx)
    .filter((edge) => edge.orientation === 'horizontal' && Math.abs(edge.y - bottom) <= tolerance && centreInside(ctx, edge, centreX))
    .map((edge) => ({ edge, distance: Math.abs(edge.y - bottom) })));
}

export function verticalContactEdgeAtCurrentPosition(ctx, tolerance = 3) {
  const { state } = ctx;
  const h = quibHeight(ctx);
  const candidates = [];
  for (const edge of getEdges(ctx)) {
    if (edge.orientation !== 'vertical' || !overlapsVertically(ctx, edge, state.y, state.y + h)) continue;
    const target = edgeTarget(ctx, edge);
    if (target && Math.abs(target.x - state.x) <= tolerance) candidates.push({ edge, distance: Math.abs(target.x - state.x) });
  }
  return nearest(candidates);
}

export function findLandingEdge(ctx, previousBottom, nextBottom) {
  const { state } = ctx;
  if (state.vy < 0) return null;
  const centreX = state.x + quibWidth(ctx) / 2;
  let best = null;
  for (const edge of getEdges(ctx)) {
    if (edge.orientation !== 'horizontal' || edge.id === 'floor' || isPlayDropThroughEdge(ctx, edge)) continue;
    if (edge.y < previousBottom || edge.y > nextBottom || !centreInside(ctx, edge, centreX)) continue;
    if (!best || edge.y < best.y) best = edge;
  }
  return best;
}

export function findWallCatchEdge(ctx, previousX, nextX, previousY, nextY) {
  if (Math.abs(nextX - previousX) < 0.1) return null;
  const h = quibHeight(ctx);
  const top = Math.min(previousY, nextY);
  const bottom = Math.max(previousY, nextY) + h;
  const movingRight = nextX > previousX;
  const candidates = [];
  for (const edge of getEdges(ctx)) {
    if (edge.orientation !== 'vertical' || !overlapsVertically(ctx, edge, top, bottom)) continue;
    const target = edgeTarget(ctx, edge, { x: nextX, y: nextY });
    if (!target) continue;
    const crossed = movingRight
      ? previousX < target.x && target.x <= nextX
      : previousX > target.x && target.x >= nextX;
    if (crossed) candidates.push({ edge, distance: Math.abs(target.x - previousX) });
  }
  return nearest(candidates);
}

export function setRunDirection(ctx, direction, options = {}) {
  const { state } = ctx;
  const sign = direction >= 0 ? 1 : -1;
  const travel = Math.sign(state.vx) || Math.sign(state.targetVx) || sign;
  const speed = runSpeed(ctx);
  setFacing(ctx, sign);
  state.targetVx = sign * speed;
  if (options.immediate || ctx.config.motion.horizontal_acceleration <= 0) {
    state.vx = state.targetVx;
  } else if (travel !== sign) {
    state.vx = 0;
  } else {
    state.vx = travel * Math.min(Math.abs(state.vx), speed);
  }
}

export function setVerticalAction(ctx, edge) {
  const up = ctx.state.wallDirection < 0;
  if (wallOnLeft(edge)) setAction(ctx, up ? 'move_up_left' : 'move_down_left');
  else setAction(ctx, up ? 'move_up_right' : 'move_down_right');
}

export function finishAttach(ctx, edgeOrId, options = {}) {
  const { state } = ctx;
  const floor = findEdgeById(ctx, 'floor');
  let edge = resolveEdge(ctx, edgeOrId) ?? floor;
  let target = edgeTarget(ctx, edge);
  if (!target) {
    edge = floor;
    target = edgeTarget(ctx, floor);
  }
  if (!edge || !target) return;
  const remembered = options.landed ? state.airTarget : null;
  state.edge = edge.id;
  state.attachedEdge = edge;
  state.behavior = 'attached';
  state.moveTarget = null;
  state.airTarget = null;
  state.vy = 0;
  state.wallVelocity = 0;
  state.playDropThrough = null;
  state.x = target.x;
  state.y = target.y;
  resetPlayAirJumps(ctx);
  if (edge.orientation === 'horizontal') {
    setRunDirection(ctx, options.vxDirection ?? (Math.sign(state.vx) || 1), { immediate: true });
    if (Math.abs(state.vx) > 8) setAction(ctx, state.vx >= 0 ? 'run_right' : 'run_left');
    else setAction(ctx, 'idle');
  } else {
    state.wallDirection = options.wallDirection ?? -1;
    setVerticalAction(ctx, edge);
  }
  if (remembered?.hopsRemaining > 0 && edge.orientation === 'horizontal' && edge.id === remembered.edgeId) {
    startLocalJump(ctx, edge, { hopsRemaining: remembered.hopsRemaining - 1, vx: 0 });
  }
}

export function currentAttachedEdge(ctx) {
  const { state } = ctx;
  const found = findEdgeById(ctx, state.attachedEdge?.id ?? state.edge);
  if (found) {
    state.edge = found.id;
    state.attachedEdge = found;
    return found;
  }
  state.edge = 'falling';
  state.attachedEdge = null;
  state.behavior = 'air';
  state.moveTarget = null;
  state.airTarget = null;
  state.vy = Math.max(state.vy, 0);
  releaseIntoFreePhysics(ctx, { allowWallSeek: state.mode === 'free', vy: state.vy });
  return null;
}

export function releaseIntoFreePhysics(ctx, options = {}) {
  const { state } = ctx;
  const support = horizontalSupportEdgeAtCurrentPosition(ctx, 10);
  if (support) {
    finishAttach(ctx, support, { vxDirection: Math.sign(state.vx) || 1 });
    state.pauseUntil = ctx.now() + positiveNumber(ctx.config.behavior.pause_min_ms, 650);
    setAction(ctx, 'idle');
    return;
  }
  const contact = verticalContactEdgeAtCurrentPosition(ctx, 3);
  if (contact) {
    finishAttach(ctx, contact, { wallDirection: Math.sign(state.wallVelocity) || Math.sign(state.vy) || 1 });
    return;
  }
  state.edge = 'falling';
  state.attachedEdge = null;
  state.behavior = 'air';
  state.moveTarget = null;
  state.airTarget = null;
  state.vy = Number.isFinite(options.vy) ? Math.max(0, options.vy) : 0;
  state.pauseUntil = 0;
  setAction(ctx, 'jump');
  const seek = options.allowWallSeek ?? state.mode === 'free';
  const velocity = seek ? freeFallSeekVelocity(ctx) : 0;
  state.targetVx = velocity;
  state.vx = velocity;
}

export function startFreeFallOrAttach(ctx) {
  releaseIntoFreePhysics(ctx, { allowWallSeek: true });
}
