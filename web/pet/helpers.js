import {
  sanitizeConfig, avatarScale as configAvatarScale, avatarFacingSign as configFacingSign, bubbleScale, bubbleTextSize,
  teleportDurationMs as configTeleportMs, normalAnimationSpeed as configNormalSpeed, collectibleSkin,
  positiveNumber, nonNegativeNumber, clamp,
} from './shared.js';
import { MAX_FRAME_GRID, RENDER_LIMITS } from './state.js';
import { logDebug } from './engine.js';
import { getWorld } from './world.js';
import { setRunDirection } from './world.js';
import { uiText } from './stubs/chat.js';
import { refreshPlayCollectibleSkin } from './stubs/play.js';

export function randomBetween(ctx, min, max) {
  return min + ctx.random() * (max - min);
}

export function randomInt(ctx, min, max) {
  return min + Math.floor(ctx.random() * (max - min + 1));
}

export function gaussianRandom(ctx) {
  let u = 0;
  let v = 0;
  while (u === 0) u = ctx.random();
  while (v === 0) v = ctx.random();
  return Math.sqrt(-2 * Math.log(u)) * Math.cos(2 * Math.PI * v);
}

export function truncatedGaussian(ctx, center, sigma, min, max) {
  if (max <= min) return min;
  const spread = Math.max(1, sigma);
  for (let attempt = 0; attempt < 8; attempt += 1) {
    const candidate = center + gaussianRandom(ctx) * spread;
    if (candidate >= min && candidate <= max) return candidate;
  }
  return clamp(center + gaussianRandom(ctx) * spread, min, max);
}

export function avatarScale(ctx, size = ctx.config.avatar.size) {
  return configAvatarScale(ctx.config, size);
}

export function avatarFacingSign(ctx, facing = ctx.config.avatar.base_facing) {
  return configFacingSign(ctx.config, facing);
}

export function maxRenderedAvatarScale(ctx) {
  const world = getWorld(ctx);
  const padding = RENDER_LIMITS.screenPadding * 2;
  const limit = RENDER_LIMITS.maxWindowSize;
  const width = Math.min(limit, Math.max(ctx.FRAME.width, world.width - padding));
  const height = Math.min(limit, Math.max(ctx.FRAME.height, world.height - padding));
  return Math.max(ctx.config.avatar.min_size, Math.min(width / ctx.FRAME.width, height / ctx.FRAME.height));
}

export function renderedAvatarScale(ctx, size = ctx.config.avatar.size) {
  return Math.min(avatarScale(ctx, size), maxRenderedAvatarScale(ctx));
}

export function quibWidth(ctx) {
  return ctx.FRAME.width * renderedAvatarScale(ctx);
}

export function quibHeight(ctx) {
  return ctx.FRAME.height * renderedAvatarScale(ctx);
}

export function spriteFootOffsetY(ctx, row = 0) {
  const sheet = ctx.spriteSheet;
  const byRow = sheet.footOffsetsByRow?.[row];
  let offset = Number.isFinite(byRow) ? byRow : Number(sheet.footOffsetY);
  if (!Number.isFinite(offset) || offset < 0) offset = 0;
  return clamp(offset, 0, ctx.FRAME.height - 1) * renderedAvatarScale(ctx);
}

export function setSpriteFootOffset(ctx, row = 0) {
  setRootStyleProperty(ctx, '--sprite-foot-offset-y', px(spriteFootOffsetY(ctx, row)));
}

export function teleportDurationMs(ctx, ms = ctx.config.animation.teleport_ms) {
  return configTeleportMs(ctx.config, ms);
}

export function normalAnimationSpeed(ctx, factor = ctx.config.animation.normal_speed) {
  return configNormalSpeed(ctx.config, factor);
}

export function spriteActionFrameDuration(ctx, record, frameCount) {
  const fps = record?.fps > 0 ? record.fps : 6;
  const columns = Math.max(1, Math.floor(ctx.FRAME.columns));
  return columns / (fps * Math.max(0.0001, normalAnimationSpeed(ctx)) * Math.max(1, Math.floor(frameCount)));
}

export function resetSpriteFrames(ctx, columns = ctx.FRAME.columns, rows = ctx.FRAME.rows) {
  const rowCount = ctx.FRAME.rows;
  ctx.spriteSheet = {
    columns: Math.max(1, Math.floor(columns)),
    rows: Math.max(1, Math.floor(rows)),
    footOffsetY: 0,
    footOffsetsByRow: new Array(rowCount).fill(0),
    framesByRow: Array.from({ length: rowCount }, (_, row) => (row === 0 ? [0] : [])),
  };
}

export function applySpriteGeometry(ctx) {
  const width = quibWidth(ctx);
  const height = quibHeight(ctx);
  setRootStyleProperty(ctx, '--quib-width', px(width));
  setRootStyleProperty(ctx, '--quib-height', px(height));
  setSpriteFootOffset(ctx, 0);
  setSpriteBackgroundSize(ctx, `${px(width * ctx.spriteSheet.columns)} ${px(height * ctx.spriteSheet.rows)}`);
  ctx.wake();
}

export function px(value) {
  return `${value}px`;
}

export function setRootStyleProperty(ctx, name, value) {
  if (ctx.renderCache.get(name) === value) return;
  ctx.renderCache.set(name, value);
  ctx.dom.setRootProperty(name, value);
}

export function setCustomStyleProperty(ctx, key, name, value) {
  if (ctx.dom.readStyle(key, name) === value) return;
  ctx.dom.setStyle(key, name, value);
}

export function setElementStyleValue(ctx, key, property, value, cacheKey) {
  if (!ctx.dom.has(key)) return;
  if (cacheKey) {
    if (ctx.renderCache.get(cacheKey) === value) return;
    ctx.renderCache.set(cacheKey, value);
  }
  ctx.dom.setStyle(key, property, value);
}

export function setSpriteBackgroundImage(ctx, value) {
  setElementStyleValue(ctx, 'sprite', 'background-image', value, 'sprite:background-image');
}

export function setSpriteBackgroundSize(ctx, value) {
  setElementStyleValue(ctx, 'sprite', 'background-size', value, 'sprite:background-size');
}

export function setSpriteBackgroundPosition(ctx, value) {
  setElementStyleValue(ctx, 'sprite', 'background-position', value, 'sprite:background-position');
}

export function setSpriteTransform(ctx, value) {
  setElementStyleValue(ctx, 'sprite', 'transform', value, 'sprite:transform');
}

// Writes a data attribute only when it changed, so end-to-end tests can read the engine without costing a write a frame.
export function setDataAttribute(ctx, key, name, value) {
  const cacheKey = `${key}@${name}`;
  if (ctx.renderCache.get(cacheKey) === value) return;
  ctx.renderCache.set(cacheKey, value);
  ctx.dom.setAttribute(key, name, value);
}

function frameKey(frame) {
  return `${frame.width}:${frame.height}:${frame.columns}:${frame.rows}`;
}

export function applyConfig(ctx, incoming, options = {}) {
  const { state } = ctx;
  const oldFrameKey = frameKey(ctx.FRAME);
  const oldFacing = avatarFacingSign(ctx);
  const oldSkin = collectibleSkin(ctx.config.play?.collectible_skin);
  ctx.config = sanitizeConfig(incoming);
  const config = ctx.config;
  const newFacing = avatarFacingSign(ctx);
  if (state.facing === oldFacing && newFacing !== oldFacing) state.facing = newFacing;
  if (collectibleSkin(config.play.collectible_skin) !== oldSkin) refreshPlayCollectibleSkin(ctx);

  Object.assign(ctx.FRAME, {
    width: config.frame.width,
    height: config.frame.height,
    columns: Math.min(config.frame.columns, MAX_FRAME_GRID),
    rows: Math.min(config.frame.rows, MAX_FRAME_GRID),
  });
  const scale = bubbleScale(config);
  Object.assign(ctx.LAYOUT, {
    margin: config.layout.margin,
    bubbleScale: scale,
    bubbleTextSize: bubbleTextSize(config),
    bubbleWidth: config.layout.bubble_width * scale,
    bubbleHeight: config.layout.bubble_height * scale,
    bubbleGap: config.layout.bubble_gap,
    bubbleTop: config.layout.bubble_top,
  });
  Object.assign(ctx.PLATFORM, {
    refreshMs: config.platform.refresh_ms,
    retryMs: config.platform.retry_ms,
    minWidth: config.platform.min_width,
    minHeight: config.platform.min_height,
    edgePadding: config.platform.edge_padding,
  });

  writeBubbleProperties(ctx, scale);
  if (!state.aiChat.active) {
    setElementStyleValue(ctx, 'bubble', 'width', px(ctx.LAYOUT.bubbleWidth), 'bubble:width');
    setElementStyleValue(ctx, 'bubble', 'min-height', px(ctx.LAYOUT.bubbleHeight), 'bubble:min-height');
  }
  ctx.dom.setAttribute('chatInput', 'placeholder', uiText(ctx, 'askPlaceholder'));
  ctx.dom.setAttribute('chatAttach', 'title', uiText(ctx, 'attachFiles'));
  ctx.dom.setAttribute('chatAttach', 'aria-label', uiText(ctx, 'attachFiles'));
  if (frameKey(ctx.FRAME) !== oldFrameKey) resetSpriteFrames(ctx);
  applySpriteGeometry(ctx);
  if (!options.keepActiveAvatar) state.activeAvatarId = config.avatar.active_id || 'verovi';
}

function writeBubbleProperties(ctx, s) {
  const values = [
    ['--bubble-padding-y', px(18 * s)], ['--bubble-padding-x', px(20 * s)], ['--bubble-radius', px(18 * s)],
    ['--bubble-font-size', px(ctx.LAYOUT.bubbleTextSize)],
    ['--bubble-progress-inset', px(10 * s)], ['--bubble-progress-bottom', px(7 * s)],
    ['--bubble-progress-height', px(Math.max(2, 3 * s))], ['--bubble-progress-padding', px(10 * s)],
    ['--bubble-arrow-y', px(34 * s)], ['--bubble-arrow-side', px(10 * s)], ['--bubble-arrow-border', px(13 * s)],
    ['--bubble-arrow-fill', px(12 * s)], ['--bubble-arrow-border-offset', px(-13 * s)],
    ['--bubble-arrow-fill-offset', px(-11 * s)],
    ['--teleport-duration', `${ctx.config.animation.teleport_ms}ms`],
  ];
  for (const [name, value] of values) setRootStyleProperty(ctx, name, value);
}

export async function initializeConfig(ctx) {
  try {
    applyConfig(ctx, await ctx.bridge.invoke('get_config'));
  } catch (error) {
    logDebug(ctx, 'Config unavailable, using defaults:', error);
    applyConfig(ctx, {});
  }
}

export function initializePosition(ctx) {
  const { state, config } = ctx;
  const world = getWorld(ctx);
  const spawn = config.spawn;
  const offset = Math.min(
    positiveNumber(spawn.initial_x_max, 240),
    Math.max(nonNegativeNumber(spawn.initial_x_min, 32), world.width * nonNegativeNumber(spawn.initial_x_ratio, 0.18)));
  state.x = world.left + offset;
  state.y = world.bottom - quibHeight(ctx);
  setRunDirection(ctx, 1, { immediate: true });
  state.vx = positiveNumber(config.motion.initial_speed_x, 118);
  state.targetVx = positiveNumber(config.motion.default_run_speed_x, 110);
}
