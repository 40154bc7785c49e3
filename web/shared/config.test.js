import { readFileSync } from 'node:fs';
import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  DEFAULT_CONFIG,
  appAppearance,
  appLanguage,
  avatarFacingSign,
  avatarScale,
  clamp,
  collectibleSkin,
  formatNormalSpeed,
  formatTeleportDuration,
  livelinessValue,
  mergeConfig,
  normalAnimationSpeed,
  sanitizeConfig,
  teleportDurationMs,
} from './config.js';

const data = (name) => JSON.parse(readFileSync(new URL(`../../tests/data/${name}`, import.meta.url), 'utf8'));
const fromFixture = (value) =>
  value !== null && typeof value === 'object'
    ? { nan: NaN, inf: Infinity, '-inf': -Infinity }[value.$float]
    : value;

describe('DEFAULT_CONFIG', () => {
  it('equals the native defaults key for key and in order, but for the language', () => {
    const native = data('config-default.json');
    const mine = structuredClone(DEFAULT_CONFIG);
    expect(['zh-CN', 'en-US']).toContain(mine.preferences.language);
    mine.preferences.language = native.preferences.language;
    expect(JSON.stringify(mine)).toBe(JSON.stringify(native));
  });

  it('takes its language from the web view', async () => {
    vi.stubGlobal('navigator', { language: 'ZH-tw' });
    vi.resetModules();
    const module = await import('./config.js');
    expect(module.DEFAULT_CONFIG.preferences.language).toBe('zh-CN');
    expect(module.appLanguage()).toBe('zh-CN');
  });

  afterEach(() => vi.unstubAllGlobals());
});

describe('sanitizeConfig', () => {
  it('gives the defaults for nothing, null and malformed values, without changing them', () => {
    const before = JSON.stringify(DEFAULT_CONFIG);
    for (const incoming of [undefined, null, 5, 'x', [], { layout: 3, avatar: [1] }]) {
      const config = sanitizeConfig(incoming);
      expect(config).toEqual(DEFAULT_CONFIG);
      config.layout.margin = 99;
      config.avatar.size = 3;
    }
    expect(JSON.stringify(DEFAULT_CONFIG)).toBe(before);
  });

  it.each(data('config-repair-cases.json').cases.filter((item) => item.page))('repairs: $name', (item) => {
    const incoming = {};
    for (const [dotted, value] of Object.entries(item.set)) {
      const [section, key] = dotted.split('.');
      incoming[section] = { ...incoming[section], [key]: fromFixture(value) };
    }
    const config = sanitizeConfig(incoming);
    for (const [dotted, value] of Object.entries(item.page)) {
      const [section, key] = dotted.split('.');
      if (typeof value === 'number') expect(config[section][key], dotted).toBeCloseTo(value, 12);
      else expect(config[section][key], dotted).toEqual(fromFixture(value));
    }
  });

  it('keeps keys the defaults lack and leaves unrepaired keys as merged', () => {
    const config = sanitizeConfig({
      extra: { a: 1 },
      avatar: { active_id: '  ', custom: true },
      behavior: { celebrate_ms: 'soon' },
      version: 'x',
    });
    expect(config.extra).toEqual({ a: 1 });
    expect(config.avatar.custom).toBe(true);
    expect(config.avatar.active_id).toBe('  ');
    expect(config.behavior.celebrate_ms).toBe('soon');
    expect(config.version).toBe('x');
  });

  it('cannot change a prototype through received JSON and never throws', () => {
    const config = sanitizeConfig(JSON.parse('{"__proto__": {"polluted": 1}, "layout": {"__proto__": {"margin": -1}}}'));
    expect({}.polluted).toBeUndefined();
    expect(config.layout.margin).toBe(24);
    const hostile = { avatar: { size: Symbol('s'), base_facing: { toString() { throw new Error('no'); } } } };
    expect(() => sanitizeConfig(hostile)).not.toThrow();
    expect(sanitizeConfig(hostile).avatar).toMatchObject({ size: 0.8, base_facing: 'right' });
  });
});

describe('readers', () => {
  it('read one setting within its limits', () => {
    expect(avatarScale({ avatar: { min_size: 6, max_size: 5 } }, 1)).toBe(6);
    expect(avatarScale(null, -2)).toBe(0.8);
    expect(normalAnimationSpeed({ animation: { normal_min_speed: 0.5, normal_max_speed: 2 } }, 9)).toBe(2);
    expect(teleportDurationMs({ animation: {} }, 0)).toBe(520);
    expect(teleportDurationMs({ animation: { teleport_max_ms: 50 } }, 9000)).toBe(100);
    expect(livelinessValue({ behavior: { liveliness: 7 } })).toBe(1);
    expect(livelinessValue({}, 'x')).toBe(0.5);
    expect(avatarFacingSign({ avatar: { base_facing: 'LEFT' } })).toBe(-1);
    expect(avatarFacingSign({})).toBe(1);
    expect(collectibleSkin('SPARK')).toBe('spark');
    expect(collectibleSkin()).toBe('coin');
    expect(appLanguage('zh-TW')).toBe('zh-CN');
    expect(appLanguage(' zh')).toBe('en-US');
    expect(appAppearance('Light')).toBe('light');
    expect(appAppearance(null)).toBe('dark');
    expect(clamp(5, 3, 1)).toBe(1);
  });

  it('merge sections deeply and replace leaves whatever their type', () => {
    expect(mergeConfig({ a: { b: 1, c: 2 }, d: 3 }, { a: { b: 5 }, d: { x: 1 } })).toEqual({ a: { b: 5, c: 2 }, d: { x: 1 } });
  });

  it('format durations and speeds', () => {
    expect(formatTeleportDuration(520)).toBe('0.5s');
    expect(formatTeleportDuration(3000)).toBe('3.0s');
    expect(formatTeleportDuration(100)).toBe('0.1s');
    expect(formatNormalSpeed(1)).toBe('1.00x');
    expect(formatNormalSpeed(0.75)).toBe('0.75x');
    expect(formatNormalSpeed(1.5)).toBe('1.50x');
    expect(formatNormalSpeed(2)).toBe('2x');
    expect(formatNormalSpeed(2.5)).toBe('2.5x');
  });
});
