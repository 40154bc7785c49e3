// Stand-in for shared/config.js until it lands: the defaults and repairs the engine relies on.
const language =
  typeof navigator !== 'undefined' && String(navigator.language || '').toLowerCase().startsWith('zh') ? 'zh-CN' : 'en-US';

export const BUBBLE_SCALE_MIN = 0.5;
export const BUBBLE_SCALE_MAX = 1.6;
export const BUBBLE_TEXT_SIZE_MIN = 9;
export const BUBBLE_TEXT_SIZE_MAX = 28;
export const PLAY_COLLECTIBLE_SKINS = ['coin', 'bell', 'spark'];

export const DEFAULT_CONFIG = {
  version: 11,
  avatar: { active_id: 'verovi', base_facing: 'right', size: 0.8, min_size: 0.2, max_size: 4, size_step: 0.05 },
  frame: { width: 192, height: 208, columns: 8, rows: 9 },
  layout: {
    margin: 24, bubble_width: 236, bubble_height: 88, bubble_scale: 0.7, bubble_text_size: 12, bubble_gap: 16,
    bubble_top: 44, avatar_menu_width: 240, avatar_menu_height: 380, avatar_menu_offset_x: 10, avatar_menu_offset_y: 16,
  },
  platform: { refresh_ms: 1200, retry_ms: 3000, min_width: 160, min_height: 120, edge_padding: 10 },
  motion: {
    initial_speed_x: 118, default_run_speed_x: 110, free_entry_speed_x: 130, attach_speed: 900,
    vertical_acceleration: 800, horizontal_acceleration: 600, jump_velocity_y: -420, wall_climb_speed: 70,
    standby_teleport_ms: 520,
  },
  animation: {
    normal_speed: 1, normal_min_speed: 0.1, normal_max_speed: 3, normal_speed_step: 0.05, teleport_ms: 520,
    teleport_min_ms: 100, teleport_max_ms: 3000, teleport_step_ms: 100,
  },
  behavior: {
    decision_min_ms: 1300, decision_jitter_ms: 2600, liveliness: 0.5, idle_probability: 0.18, pause_min_ms: 650,
    pause_jitter_ms: 900, floor_jump_probability: 0.2, desktop_corner_climb_probability: 0.66, roam_sigma_ratio: 0.26,
    rest_probability: 0.24, local_jump_probability: 0.16, arc_jump_probability: 0.16, platform_switch_probability: 0.12,
    speed_jitter: 0.36, acceleration_jitter: 0.48, free_rest_chatter_probability: 0.36,
    free_rest_chatter_min_gap_ms: 9000, free_rest_chatter_jitter_ms: 18000, bubble_close_ms: 240,
    avatar_menu_close_ms: 180, celebrate_ms: 720,
  },
  spawn: { initial_x_ratio: 0.18, initial_x_min: 32, initial_x_max: 240 },
  storage: { max_sprite_bytes: 33554432 },
  play: { collectible_skin: 'coin' },
  preferences: { language, appearance: 'dark' },
  privacy: { allow_screen_capture: true },
  onboarding: { help_done: false },
};

export function isPlainObject(value) {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

export function mergeConfig(defaults, incoming = {}) {
  const result = { ...defaults };
  if (!isPlainObject(incoming)) return result;
  for (const [key, value] of Object.entries(incoming)) {
    result[key] = isPlainObject(defaults[key]) ? mergeConfig(defaults[key], value) : value;
  }
  return result;
}

export function finiteNumber(value, fallback) {
  const number = Number(value);
  return Number.isFinite(number) ? number : fallback;
}

export function positiveNumber(value, fallback) {
  const number = finiteNumber(value, fallback);
  return number > 0 ? number : fallback;
}

export function nonNegativeNumber(value, fallback) {
  const number = finiteNumber(value, fallback);
  return number >= 0 ? number : fallback;
}

export function clamp(value, min, max) {
  return Math.min(Math.max(value, min), max);
}

export function probabilityNumber(value, fallback) {
  return clamp(finiteNumber(value, fallback), 0, 1);
}

export function avatarBaseFacing(config, value = config?.avatar?.base_facing) {
  return String(value ?? '').toLowerCase() === 'left' ? 'left' : 'right';
}

export function avatarFacingSign(config, value) {
  return avatarBaseFacing(config, value) === 'left' ? -1 : 1;
}

export function avatarScale(config, value = config?.avatar?.size) {
  const lower = positiveNumber(config?.avatar?.min_size, 0.2);
  const upper = Math.max(lower, positiveNumber(config?.avatar?.max_size, 4));
  return clamp(positiveNumber(value, 0.8), lower, upper);
}

export function bubbleScale(config, value = config?.layout?.bubble_scale) {
  return clamp(finiteNumber(value, 0.7), BUBBLE_SCALE_MIN, BUBBLE_SCALE_MAX);
}

export function bubbleTextSize(config, value = config?.layout?.bubble_text_size) {
  return clamp(finiteNumber(value, 12), BUBBLE_TEXT_SIZE_MIN, BUBBLE_TEXT_SIZE_MAX);
}

export function normalAnimationSpeed(config, value = config?.animation?.normal_speed) {
  const lower = positiveNumber(config?.animation?.normal_min_speed, 0.1);
  const upper = Math.max(lower, positiveNumber(config?.animation?.normal_max_speed, 3));
  return clamp(positiveNumber(value, 1), lower, upper);
}

export function teleportDurationMs(config, value = config?.animation?.teleport_ms) {
  const lower = positiveNumber(config?.animation?.teleport_min_ms, 100);
  const upper = Math.max(lower, positiveNumber(config?.animation?.teleport_max_ms, 3000));
  return clamp(positiveNumber(value, 520), lower, upper);
}

export function collectibleSkin(value = 'coin') {
  const skin = String(value ?? '').toLowerCase();
  return PLAY_COLLECTIBLE_SKINS.includes(skin) ? skin : 'coin';
}

export function appLanguage(value = language) {
  return String(value ?? '').toLowerCase().startsWith('zh') ? 'zh-CN' : 'en-US';
}

function repairSection(section, defaults, rules) {
  for (const [key, rule] of Object.entries(rules)) section[key] = rule(section[key], defaults[key]);
}

const positive = (value, fallback) => positiveNumber(value, fallback);
const nonNegative = (value, fallback) => nonNegativeNumber(value, fallback);
const finite = (value, fallback) => finiteNumber(value, fallback);
const probability = (value, fallback) => probabilityNumber(value, fallback);
const grid = (value, fallback) => Math.max(1, Math.floor(positiveNumber(value, fallback)));

export function sanitizeConfig(incoming = {}) {
  // Sections left out of the incoming value must not alias the defaults, which are repaired in place below.
  const config = mergeConfig(structuredClone(DEFAULT_CONFIG), incoming);
  const d = DEFAULT_CONFIG;
  repairSection(config.frame, d.frame, { width: positive, height: positive, columns: grid, rows: grid });
  repairSection(config.layout, d.layout, {
    margin: nonNegative, bubble_width: positive, bubble_height: positive, bubble_gap: nonNegative, bubble_top: nonNegative,
  });
  config.layout.bubble_scale = bubbleScale(config);
  config.layout.bubble_text_size = bubbleTextSize(config);
  repairSection(config.platform, d.platform, {
    refresh_ms: positive, retry_ms: positive, min_width: positive, min_height: positive, edge_padding: nonNegative,
  });
  config.avatar.min_size = positiveNumber(config.avatar.min_size, d.avatar.min_size);
  let max = positiveNumber(config.avatar.max_size, d.avatar.max_size);
  if (max <= 1.2) max = 4;
  config.avatar.max_size = clamp(max, config.avatar.min_size, 4);
  config.avatar.size = avatarScale(config);
  config.avatar.base_facing = avatarBaseFacing(config);
  repairSection(config.motion, d.motion, {
    default_run_speed_x: positive, free_entry_speed_x: positive, initial_speed_x: positive, attach_speed: positive,
    vertical_acceleration: positive, horizontal_acceleration: nonNegative, jump_velocity_y: finite,
    wall_climb_speed: positive,
  });
  config.animation.normal_min_speed = positiveNumber(config.animation.normal_min_speed, d.animation.normal_min_speed);
  config.animation.normal_max_speed = Math.max(
    config.animation.normal_min_speed, positiveNumber(config.animation.normal_max_speed, d.animation.normal_max_speed));
  config.animation.normal_speed = normalAnimationSpeed(config);
  config.animation.teleport_min_ms = positiveNumber(config.animation.teleport_min_ms, d.animation.teleport_min_ms);
  config.animation.teleport_max_ms = Math.max(
    config.animation.teleport_min_ms, positiveNumber(config.animation.teleport_max_ms, d.animation.teleport_max_ms));
  config.animation.teleport_ms = teleportDurationMs(config);
  repairSection(config.behavior, d.behavior, {
    liveliness: probability, idle_probability: probability, floor_jump_probability: probability,
    rest_probability: probability, local_jump_probability: probability, arc_jump_probability: probability,
    platform_switch_probability: probability, free_rest_chatter_probability: probability,
    free_rest_chatter_min_gap_ms: positive, free_rest_chatter_jitter_ms: nonNegative,
  });
  config.behavior.roam_sigma_ratio = clamp(finiteNumber(config.behavior.roam_sigma_ratio, 0.26), 0.05, 0.5);
  config.behavior.speed_jitter = clamp(nonNegativeNumber(config.behavior.speed_jitter, 0.36), 0, 0.75);
  config.behavior.acceleration_jitter = clamp(nonNegativeNumber(config.behavior.acceleration_jitter, 0.48), 0, 0.85);
  repairSection(config.spawn, d.spawn, { initial_x_ratio: nonNegative, initial_x_min: nonNegative, initial_x_max: positive });
  config.play.collectible_skin = collectibleSkin(config.play.collectible_skin);
  config.preferences.language = appLanguage(config.preferences.language);
  config.preferences.appearance =
    String(config.preferences.appearance ?? '').toLowerCase() === 'light' ? 'light' : 'dark';
  config.privacy.allow_screen_capture = config.privacy.allow_screen_capture !== false;
  config.onboarding.help_done = config.onboarding.help_done === true;
  return config;
}
