// The pages' configuration module: the default configuration, the repair every page applies to a
// configuration it receives, and readers of single settings within their limits. Nothing here throws.

export const PLAY_COLLECTIBLE_SKINS = Object.freeze(['coin', 'bell', 'spark']);
export const BUBBLE_SCALE_MIN = 0.5;
export const BUBBLE_SCALE_MAX = 1.6;
export const BUBBLE_TEXT_SIZE_MIN = 9;
export const BUBBLE_TEXT_SIZE_MAX = 28;

function asText(value) {
  if (value === null || value === undefined) return '';
  try {
    return String(value);
  } catch {
    return '';
  }
}

function toNumber(value) {
  try {
    return Number(value);
  } catch {
    return NaN; // a Symbol, or an object whose conversion throws
  }
}

function browserLanguage() {
  const language = typeof navigator !== 'undefined' ? asText(navigator.language).toLowerCase() : '';
  return language.startsWith('zh') ? 'zh-CN' : 'en-US';
}

export const DEFAULT_CONFIG = {
  version: 11,
  avatar: { active_id: 'verovi', base_facing: 'right', size: 0.8, min_size: 0.2, max_size: 4, size_step: 0.05 },
  frame: { width: 192, height: 208, columns: 8, rows: 9 },
  layout: {
    margin: 24,
    bubble_width: 236,
    bubble_height: 88,
    bubble_scale: 0.7,
    bubble_text_size: 12,
    bubble_gap: 16,
    bubble_top: 44,
    avatar_menu_width: 240,
    avatar_menu_height: 380,
    avatar_menu_offset_x: 10,
    avatar_menu_offset_y: 16,
  },
  platform: { refresh_ms: 1200, retry_ms: 3000, min_width: 160, min_height: 120, edge_padding: 10 },
  motion: {
    initial_speed_x: 118,
    default_run_speed_x: 110,
    free_entry_speed_x: 130,
    attach_speed: 900,
    vertical_acceleration: 800,
    horizontal_acceleration: 600,
    jump_velocity_y: -420,
    wall_climb_speed: 70,
    standby_teleport_ms: 520,
  },
  animation: {
    normal_speed: 1,
    normal_min_speed: 0.1,
    normal_max_speed: 3,
    normal_speed_step: 0.05,
    teleport_ms: 520,
    teleport_min_ms: 100,
    teleport_max_ms: 3000,
    teleport_step_ms: 100,
  },
  behavior: {
    decision_min_ms: 1300,
    decision_jitter_ms: 2600,
    liveliness: 0.5,
    idle_probability: 0.18,
    pause_min_ms: 650,
    pause_jitter_ms: 900,
    floor_jump_probability: 0.2,
    desktop_corner_climb_probability: 0.66,
    roam_sigma_ratio: 0.26,
    rest_probability: 0.24,
    local_jump_probability: 0.16,
    arc_jump_probability: 0.16,
    platform_switch_probability: 0.12,
    speed_jitter: 0.36,
    acceleration_jitter: 0.48,
    free_rest_chatter_probability: 0.36,
    free_rest_chatter_min_gap_ms: 9000,
    free_rest_chatter_jitter_ms: 18000,
    bubble_close_ms: 240,
    avatar_menu_close_ms: 180,
    celebrate_ms: 720,
  },
  spawn: { initial_x_ratio: 0.18, initial_x_min: 32, initial_x_max: 240 },
  storage: { max_sprite_bytes: 33554432 },
  play: { collectible_skin: 'coin' },
  preferences: { language: browserLanguage(), appearance: 'dark' },
  privacy: { allow_screen_capture: true },
  onboarding: { help_done: false },
};

export function isPlainObject(value) {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

// Own data properties only, so that a "__proto__" key of received JSON cannot change a prototype.
function put(target, key, value) {
  Object.defineProperty(target, key, { value, writable: true, enumerable: true, configurable: true });
}

export function mergeConfig(defaults, incoming = {}) {
  const result = {};
  for (const key of Object.keys(defaults)) put(result, key, defaults[key]);
  if (!isPlainObject(incoming)) return result;
  for (const key of Object.keys(incoming)) {
    const base = Object.prototype.hasOwnProperty.call(defaults, key) ? defaults[key] : undefined;
    put(result, key, isPlainObject(base) ? mergeConfig(base, incoming[key]) : incoming[key]);
  }
  return result;
}

export function finiteNumber(value, fallback) {
  const number = toNumber(value);
  return Number.isFinite(number) ? number : fallback;
}

export function positiveNumber(value, fallback) {
  const number = toNumber(value);
  return Number.isFinite(number) && number > 0 ? number : fallback;
}

export function nonNegativeNumber(value, fallback) {
  const number = toNumber(value);
  return Number.isFinite(number) && number >= 0 ? number : fallback;
}

export function clamp(value, min, max) {
  return Math.min(Math.max(value, min), max);
}

export function probabilityNumber(value, fallback) {
  return clamp(finiteNumber(value, fallback), 0, 1);
}

const section = (config, name) => (isPlainObject(config) && isPlainObject(config[name]) ? config[name] : {});

export function avatarBaseFacing(config, value = section(config, 'avatar').base_facing) {
  return asText(value).toLowerCase() === 'left' ? 'left' : 'right';
}

export function avatarFacingSign(config, value = section(config, 'avatar').base_facing) {
  return avatarBaseFacing(config, value) === 'left' ? -1 : 1;
}

// The value within [lower, upper], where a broken upper limit is lifted to the lower one.
function withinLimits(value, fallback, lowerValue, lowerFallback, upperValue, upperFallback) {
  const lower = positiveNumber(lowerValue, lowerFallback);
  const upper = Math.max(lower, positiveNumber(upperValue, upperFallback));
  return clamp(positiveNumber(value, fallback), lower, upper);
}

export function avatarScale(config, value = section(config, 'avatar').size) {
  const avatar = section(config, 'avatar');
  return withinLimits(value, 0.8, avatar.min_size, 0.2, avatar.max_size, 4);
}

export function bubbleScale(config, value = section(config, 'layout').bubble_scale) {
  return clamp(finiteNumber(value, 0.7), BUBBLE_SCALE_MIN, BUBBLE_SCALE_MAX);
}

export function bubbleTextSize(config, value = section(config, 'layout').bubble_text_size) {
  return clamp(finiteNumber(value, 12), BUBBLE_TEXT_SIZE_MIN, BUBBLE_TEXT_SIZE_MAX);
}

export function normalAnimationSpeed(config, value = section(config, 'animation').normal_speed) {
  const animation = section(config, 'animation');
  return withinLimits(value, 1, animation.normal_min_speed, 0.1, animation.normal_max_speed, 3);
}

export function teleportDurationMs(config, value = section(config, 'animation').teleport_ms) {
  const animation = section(config, 'animation');
  return withinLimits(value, 520, animation.teleport_min_ms, 100, animation.teleport_max_ms, 3000);
}

export function livelinessValue(config, value = section(config, 'behavior').liveliness) {
  return clamp(finiteNumber(value, 0.5), 0, 1);
}

export function collectibleSkin(value = 'coin') {
  const skin = asText(value).toLowerCase();
  return PLAY_COLLECTIBLE_SKINS.includes(skin) ? skin : 'coin';
}

export function appLanguage(value = DEFAULT_CONFIG.preferences.language) {
  return asText(value).toLowerCase().startsWith('zh') ? 'zh-CN' : 'en-US';
}

export function appAppearance(value = 'dark') {
  return asText(value).toLowerCase() === 'light' ? 'light' : 'dark';
}

export function formatTeleportDuration(milliseconds) {
  return `${(finiteNumber(milliseconds, 0) / 1000).toFixed(1)}s`;
}

export function formatNormalSpeed(speed) {
  const number = finiteNumber(speed, 0);
  let text = number < 2 ? number.toFixed(2) : number.toFixed(1);
  if (text.endsWith('.0')) text = text.slice(0, -2);
  return `${text}x`;
}

// Repairs keys with one rule: kind is 'positive', 'nonNegative', 'finite' or 'probability'.
const RULES = { positive: positiveNumber, nonNegative: nonNegativeNumber, finite: finiteNumber, probability: probabilityNumber };
function repair(target, defaults, kind, keys) {
  for (const key of keys) target[key] = RULES[kind](target[key], defaults[key]);
}

function wholeAtLeastOne(value, fallback) {
  return Math.max(1, Math.floor(positiveNumber(value, fallback)));
}

function repairGeometry(config) {
  const d = DEFAULT_CONFIG;
  const { frame, layout, platform } = config;
  repair(frame, d.frame, 'positive', ['width', 'height']);
  frame.columns = wholeAtLeastOne(frame.columns, d.frame.columns);
  frame.rows = wholeAtLeastOne(frame.rows, d.frame.rows);
  repair(layout, d.layout, 'nonNegative', ['margin']);
  repair(layout, d.layout, 'positive', ['bubble_width', 'bubble_height']);
  layout.bubble_scale = bubbleScale(config, layout.bubble_scale);
  layout.bubble_text_size = bubbleTextSize(config, layout.bubble_text_size);
  repair(layout, d.layout, 'nonNegative', ['bubble_gap', 'bubble_top']);
  repair(layout, d.layout, 'positive', ['avatar_menu_width', 'avatar_menu_height']);
  repair(layout, d.layout, 'finite', ['avatar_menu_offset_x', 'avatar_menu_offset_y']);
  repair(platform, d.platform, 'positive', ['refresh_ms', 'retry_ms', 'min_width', 'min_height']);
  repair(platform, d.platform, 'nonNegative', ['edge_padding']);
}

function repairAvatarAndMotion(config) {
  const d = DEFAULT_CONFIG;
  const { avatar, motion, animation } = config;
  avatar.min_size = positiveNumber(avatar.min_size, d.avatar.min_size);
  let maxSize = positiveNumber(avatar.max_size, d.avatar.max_size);
  if (maxSize <= 1.2) maxSize = 4;
  avatar.max_size = clamp(maxSize, avatar.min_size, 4);
  avatar.size_step = positiveNumber(avatar.size_step, d.avatar.size_step);
  avatar.size = avatarScale(config, avatar.size);
  avatar.base_facing = avatarBaseFacing(config, avatar.base_facing);
  repair(motion, d.motion, 'positive', [
    'default_run_speed_x', 'free_entry_speed_x', 'initial_speed_x', 'attach_speed', 'vertical_acceleration',
  ]);
  repair(motion, d.motion, 'nonNegative', ['horizontal_acceleration']);
  repair(motion, d.motion, 'finite', ['jump_velocity_y']);
  repair(motion, d.motion, 'positive', ['wall_climb_speed', 'standby_teleport_ms']);
  animation.normal_min_speed = positiveNumber(animation.normal_min_speed, d.animation.normal_min_speed);
  animation.normal_max_speed = Math.max(
    animation.normal_min_speed, positiveNumber(animation.normal_max_speed, d.animation.normal_max_speed));
  animation.normal_speed_step = positiveNumber(animation.normal_speed_step, d.animation.normal_speed_step);
  animation.normal_speed = normalAnimationSpeed(config, animation.normal_speed);
  animation.teleport_min_ms = positiveNumber(animation.teleport_min_ms, d.animation.teleport_min_ms);
  animation.teleport_max_ms = Math.max(
    animation.teleport_min_ms, positiveNumber(animation.teleport_max_ms, d.animation.teleport_max_ms));
  animation.teleport_step_ms = positiveNumber(animation.teleport_step_ms, d.animation.teleport_step_ms);
  animation.teleport_ms = teleportDurationMs(config, animation.teleport_ms);
}

function repairBehaviorAndRest(config) {
  const d = DEFAULT_CONFIG;
  const { behavior, spawn, storage } = config;
  repair(behavior, d.behavior, 'probability', [
    'liveliness', 'idle_probability', 'floor_jump_probability', 'desktop_corner_climb_probability',
  ]);
  behavior.roam_sigma_ratio = clamp(finiteNumber(behavior.roam_sigma_ratio, d.behavior.roam_sigma_ratio), 0.05, 0.5);
  repair(behavior, d.behavior, 'probability', [
    'rest_probability', 'local_jump_probability', 'arc_jump_probability', 'platform_switch_probability',
  ]);
  behavior.speed_jitter = clamp(nonNegativeNumber(behavior.speed_jitter, d.behavior.speed_jitter), 0, 0.75);
  behavior.acceleration_jitter = clamp(
    nonNegativeNumber(behavior.acceleration_jitter, d.behavior.acceleration_jitter), 0, 0.85);
  repair(behavior, d.behavior, 'probability', ['free_rest_chatter_probability']);
  repair(behavior, d.behavior, 'positive', ['free_rest_chatter_min_gap_ms']);
  repair(behavior, d.behavior, 'nonNegative', ['free_rest_chatter_jitter_ms']);
  repair(spawn, d.spawn, 'nonNegative', ['initial_x_ratio', 'initial_x_min']);
  repair(spawn, d.spawn, 'positive', ['initial_x_max']);
  storage.max_sprite_bytes = wholeAtLeastOne(storage.max_sprite_bytes, d.storage.max_sprite_bytes);
  config.play.collectible_skin = collectibleSkin(config.play.collectible_skin);
  config.preferences.language = appLanguage(config.preferences.language);
  config.preferences.appearance = appAppearance(config.preferences.appearance);
  config.privacy.allow_screen_capture = config.privacy.allow_screen_capture !== false;
  config.onboarding.help_done = config.onboarding.help_done === true;
}

export function sanitizeConfig(incoming = {}) {
  const config = mergeConfig(DEFAULT_CONFIG, incoming);
  // Sections the incoming value lacked are still the defaults' own objects: copy before repairing.
  for (const name of Object.keys(DEFAULT_CONFIG))
    if (isPlainObject(DEFAULT_CONFIG[name])) put(config, name, { ...config[name] });
  repairGeometry(config);
  repairAvatarAndMotion(config);
  repairBehaviorAndRest(config);
  return config;
}
