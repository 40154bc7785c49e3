import { normalizeAvatarList, activeAvatarFromList, avatarSource, emptySpriteFrameData } from './shared.js';
import {
  applyConfig, applySpriteGeometry, avatarFacingSign, quibHeight, quibWidth, setDataAttribute, setSpriteBackgroundImage,
  setSpriteBackgroundPosition, setSpriteFootOffset, setSpriteTransform, spriteActionFrameDuration,
} from './helpers.js';
import { logDebug, logWarn } from './engine.js';
import { keepInsideWorld } from './world.js';
import { requestLayout } from './layout.js';

// natural facing: 'base' follows the avatar's configured facing; a mirror lock keeps the feet on the wall.
export const ACTIONS = {
  idle: { row: 0, fps: 6, facing: 'base' },
  run_right: { row: 1, fps: 12, facing: 1 },
  run_left: { row: 2, fps: 12, facing: -1 },
  wave: { row: 3, fps: 8, facing: 'base' },
  jump: { row: 4, fps: 10, facing: 'base' },
  fail: { row: 5, fps: 7, facing: 'base' },
  waiting: { row: 6, fps: 5, facing: 'base' },
  run: { row: 7, fps: 12, facing: 'base' },
  reviewed: { row: 8, fps: 6, facing: 'base' },
  move_up_left: { row: 2, fps: 12, facing: -1, rotation: 90, mirrorLock: true },
  move_down_right: { row: 2, fps: 12, facing: -1, rotation: -90, mirrorLock: true },
  move_up_right: { row: 1, fps: 12, facing: 1, rotation: -90, mirrorLock: true },
  move_down_left: { row: 1, fps: 12, facing: 1, rotation: 90, mirrorLock: true },
};

const CANDIDATES = {
  run_right: ['run_right', 'run_left', 'run', 'idle'],
  run_left: ['run_left', 'run_right', 'run', 'idle'],
  jump: ['jump', 'run_left', 'run_right', 'idle'],
};

export const DEFAULT_SPRITE_SRC = './assets/spritesheet.webp';

export function setAction(ctx, name) {
  const { state } = ctx;
  state.spriteRotation = ACTIONS[name]?.rotation ?? 0;
  if (name !== state.action) {
    state.action = name;
    state.frameIndex = 0;
    state.frameClock = 0;
  }
}

export function setFacing(ctx, direction) {
  if (!Number.isFinite(direction) || Math.abs(direction) < 0.1) return;
  ctx.state.facing = direction >= 0 ? 1 : -1;
}

export function spriteMirrorScale(ctx, record) {
  if (record.mirrorLock) return 1;
  const natural = record.facing === 'base' ? avatarFacingSign(ctx) : record.facing;
  return ctx.state.facing === natural ? 1 : -1;
}

function rowFrames(ctx, row) {
  return ctx.spriteSheet.framesByRow?.[row] ?? [];
}

export function spriteFrameSequenceForAction(ctx, name) {
  const requestedName = ACTIONS[name] ? name : 'idle';
  const requested = ACTIONS[requestedName];
  for (const candidate of CANDIDATES[requestedName] ?? [requestedName, 'idle']) {
    const record = ACTIONS[candidate];
    const frames = rowFrames(ctx, record.row);
    if (frames.length > 0) {
      return { row: record.row, frames, record: requested.mirrorLock ? { ...record, mirrorLock: true } : record };
    }
  }
  const rows = ctx.spriteSheet.framesByRow ?? [];
  const row = rows.findIndex((frames) => frames.length > 0);
  if (row >= 0) return { row, frames: rows[row], record: ACTIONS.idle };
  return { row: 0, frames: [0], record: ACTIONS.idle };
}

export function updateSprite(ctx, delta) {
  const { state } = ctx;
  const { row, frames, record } = spriteFrameSequenceForAction(ctx, state.action);
  state.frameClock += delta;
  const duration = spriteActionFrameDuration(ctx, record, frames.length);
  if (state.frameClock >= duration) {
    // Counted rather than stepped one by one: a tiny duration from extreme settings must not spin the frame.
    const steps = Math.floor(state.frameClock / duration);
    state.frameClock -= steps * duration;
    if (state.frameClock < 0) state.frameClock = 0;
    state.frameIndex = (state.frameIndex + steps) % frames.length;
  }
  const column = frames[state.frameIndex % frames.length];
  const width = quibWidth(ctx);
  const height = quibHeight(ctx);
  setSpriteFootOffset(ctx, row);
  setSpriteBackgroundPosition(ctx, `${-column * width}px ${-row * height}px`);
  setSpriteTransform(ctx,
    `translateY(var(--sprite-foot-offset-y)) scaleX(${spriteMirrorScale(ctx, record)}) rotate(${state.spriteRotation}deg)`);
  setDataAttribute(ctx, 'stage', 'data-action', state.action);
  setDataAttribute(ctx, 'stage', 'data-sprite-frame', `${row}:${column}`);
}

// Milliseconds until the drawn frame changes, or Infinity when the row holds a single frame.
export function nextSpriteFrameDelayMs(ctx) {
  const { frames, record } = spriteFrameSequenceForAction(ctx, ctx.state.action);
  if (frames.length <= 1) return Infinity;
  const duration = spriteActionFrameDuration(ctx, record, frames.length);
  return Math.max(0, (duration - ctx.state.frameClock) * 1000);
}

export function applySpriteFrameData(ctx, data) {
  const footOffsetY = typeof data.footOffsetY === 'number' && data.footOffsetY >= 0 ? data.footOffsetY : 0;
  ctx.spriteSheet = {
    columns: data.columns,
    rows: data.rows,
    footOffsetY,
    footOffsetsByRow: Array.isArray(data.footOffsetsByRow)
      ? data.footOffsetsByRow
      : new Array(ctx.FRAME.rows).fill(footOffsetY),
    framesByRow: data.framesByRow,
  };
  applySpriteGeometry(ctx);
}

function hasFrames(data) {
  return Array.isArray(data?.framesByRow) && data.framesByRow.some((frames) => frames?.length > 0);
}

function backgroundUrl(src) {
  return `url(${JSON.stringify(src)})`;
}

export function clearSpriteSheet(ctx) {
  ctx.spriteLoadToken += 1;
  ctx.state.spriteSrc = null;
  setSpriteBackgroundImage(ctx, 'none');
  applySpriteFrameData(ctx, emptySpriteFrameData(ctx.FRAME));
}

// Only the newest load may apply its result: an older one still decoding is dropped when it finishes.
export async function loadSpriteSheet(ctx, src) {
  if (!src) {
    clearSpriteSheet(ctx);
    return;
  }
  ctx.spriteLoadToken += 1;
  const token = ctx.spriteLoadToken;
  const current = () => token === ctx.spriteLoadToken;
  try {
    const data = await ctx.detect(src, { ...ctx.FRAME });
    if (!current()) return;
    if (!hasFrames(data)) throw new Error(`Spritesheet has no visible frames: ${src}`);
    ctx.state.spriteSrc = src;
    setSpriteBackgroundImage(ctx, backgroundUrl(src));
    applySpriteFrameData(ctx, data);
  } catch (error) {
    if (!current()) return;
    logWarn(ctx, 'sprite sheet failed; falling back to default:', error);
    ctx.state.spriteSrc = DEFAULT_SPRITE_SRC;
    setSpriteBackgroundImage(ctx, backgroundUrl(DEFAULT_SPRITE_SRC));
    let fallback = null;
    try {
      fallback = await ctx.detect(DEFAULT_SPRITE_SRC, { ...ctx.FRAME });
    } catch (fallbackError) {
      if (current()) logWarn(ctx, 'default sprite fallback detection failed:', fallbackError);
    }
    if (!current()) return;
    applySpriteFrameData(ctx, hasFrames(fallback) ? fallback : emptySpriteFrameData(ctx.FRAME));
  }
}

export async function refreshAvatars(ctx) {
  const { state } = ctx;
  let listed;
  try {
    listed = await ctx.bridge.invoke('list_avatars');
  } catch (error) {
    logDebug(ctx, 'Avatar list unavailable:', error);
    listed = [];
  }
  state.avatars = normalizeAvatarList(listed);
  const active = activeAvatarFromList(state.avatars, state.activeAvatarId);
  if (active && active.id !== state.activeAvatarId) {
    state.activeAvatarId = active.id;
    await persistActiveAvatar(ctx, active.id);
  }
}

export async function persistActiveAvatar(ctx, avatarId) {
  try {
    const config = await ctx.bridge.invoke('set_active_avatar', { avatarId });
    applyConfig(ctx, config, { keepActiveAvatar: true });
  } catch (error) {
    logDebug(ctx, 'Active avatar save skipped:', error);
  }
}

export async function initializeAvatar(ctx) {
  await refreshAvatars(ctx);
  const { state } = ctx;
  const active = activeAvatarFromList(state.avatars, state.activeAvatarId);
  if (!active) {
    clearSpriteSheet(ctx);
    return;
  }
  state.activeAvatarId = active.id;
  await loadSpriteSheet(ctx, avatarSource(active, ctx.bridge.convertFileSrc));
  if (active.id !== ctx.config.avatar.active_id) await persistActiveAvatar(ctx, active.id);
}

export async function applyExternalConfig(ctx, incoming) {
  const { state } = ctx;
  const previousId = state.activeAvatarId;
  const previousSrc = state.spriteSrc;
  applyConfig(ctx, incoming);
  await refreshAvatars(ctx);
  const active = activeAvatarFromList(state.avatars, state.activeAvatarId);
  if (active) {
    state.activeAvatarId = active.id;
    const src = avatarSource(active, ctx.bridge.convertFileSrc);
    if (active.id !== previousId || src !== previousSrc) await loadSpriteSheet(ctx, src);
  } else {
    clearSpriteSheet(ctx);
  }
  updateSprite(ctx, 0);
  keepInsideWorld(ctx);
  state.lastLayout = null;
  requestLayout(ctx, { reason: 'external-config', visibility: 'visible' });
}
