import { describe, expect, it } from 'vitest';
import {
  BUILT_IN_AVATARS, activeAvatarFromList, avatarKey, avatarSource, hasAvatarSpritesheet, isProtectedAvatar,
  normalizeAvatarList,
} from './avatar.js';

const convert = (path) => `moxtail://app/__asset__/${encodeURIComponent(path)}`;

describe('normalizeAvatarList', () => {
  it('gives fresh copies of the four built-ins for anything but an array', () => {
    for (const value of [null, undefined, {}, 'x']) {
      const list = normalizeAvatarList(value);
      expect(list.map((avatar) => avatar.id)).toEqual(['duvi', 'davud', 'verovi', 'dazo']);
      expect(list[0]).not.toBe(BUILT_IN_AVATARS[0]);
      expect(list.every((avatar) => avatar.built_in === true && avatar.version === 0)).toBe(true);
    }
  });

  it('appends installed avatars in their order, dropping built-in ids and sheetless ones', () => {
    const installed = [
      { id: 'fox', path: '/data/avatars/fox/spritesheet.webp' },
      { id: 'dazo', path: '/data/avatars/dazo/spritesheet.webp' },
      { id: 'duvi', path: '/data/avatars/duvi/spritesheet.webp' },
      { id: 'blank', path: '   ' },
      { id: 'nopath' },
      { id: 'cat', path: '/data/avatars/cat/spritesheet.webp' },
    ];
    expect(normalizeAvatarList(installed).map((avatar) => avatar.id))
      .toEqual(['duvi', 'davud', 'verovi', 'dazo', 'fox', 'cat']);
  });
});

describe('catalogue helpers', () => {
  it('picks the active avatar or falls back to the first', () => {
    const list = normalizeAvatarList([]);
    expect(activeAvatarFromList(list, 'verovi').id).toBe('verovi');
    expect(activeAvatarFromList(list, 'gone').id).toBe('duvi');
    expect(activeAvatarFromList([], 'duvi')).toBeNull();
    expect(activeAvatarFromList(null, 'duvi')).toBeNull();
  });

  it('protects built-ins by id or flag', () => {
    expect(isProtectedAvatar({ id: 'davud' })).toBe(true);
    expect(isProtectedAvatar({ id: 'x', built_in: true })).toBe(true);
    expect(isProtectedAvatar({ id: 'x', builtIn: true })).toBe(true);
    expect(isProtectedAvatar({ id: 'x', built_in: false })).toBe(false);
    expect(hasAvatarSpritesheet({ path: ' a ' })).toBe(true);
    expect(hasAvatarSpritesheet({ path: 3 })).toBe(false);
  });

  it('builds the cache key', () => {
    const frame = { width: 192, height: 208, columns: 8, rows: 9 };
    expect(avatarKey({ id: 'fox', version: 5, path: '/p' }, frame)).toBe('fox:5:/p:192:208:8:9');
    expect(avatarKey(null, frame)).toBe('missing:0:missing:192:208:8:9');
  });
});

describe('avatarSource', () => {
  const cases = [
    ['built-in', { path: './assets/Dazo/spritesheet.webp', version: 0 }, './assets/Dazo/spritesheet.webp'],
    ['parent-relative', { path: ' ../x.webp ' }, '../x.webp'],
    ['assets-relative', { path: 'assets/x.webp' }, 'assets/x.webp'],
    ['linux file path', { path: '/home/u/.local/share/a b.webp', version: 12 },
      `${convert('/home/u/.local/share/a b.webp')}?v=12`],
    ['drive letter', { path: 'C:\\Users\\u\\a.webp', version: 7 }, `${convert('C:\\Users\\u\\a.webp')}?v=7`],
    ['drive letter slash', { path: 'd:/a.webp' }, convert('d:/a.webp')],
    ['network path', { path: '\\\\server\\share\\a.webp' }, convert('\\\\server\\share\\a.webp')],
    ['url', { path: 'https://example.com/a.webp?x=1', version: 3 }, 'https://example.com/a.webp?x=1?v=3'],
    ['asset url', { path: 'moxtail://app/__asset__/a' }, 'moxtail://app/__asset__/a'],
    ['no path', { path: '  ' }, null],
  ];
  it.each(cases)('%s', (_, avatar, expected) => {
    expect(avatarSource(avatar, convert)).toBe(expected);
  });
});
