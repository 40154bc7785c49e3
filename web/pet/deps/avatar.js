// Stand-in for shared/avatar.js until it lands: the catalogue rules the engine relies on.
export const BUILT_IN_AVATARS = [
  { id: 'duvi', name: 'Duvi', description: 'Built-in Duvi Quib', path: './assets/Duvi/spritesheet.webp', built_in: true, version: 0 },
  { id: 'davud', name: 'Davud', description: 'Built-in Davud Quib', path: './assets/Davud/spritesheet.webp', built_in: true, version: 0 },
  { id: 'verovi', name: 'Verovi', description: 'Built-in Verovi Quib', path: './assets/Verovi/spritesheet.webp', built_in: true, version: 0 },
  { id: 'dazo', name: 'Dazo', description: 'Built-in Dazo Quib', path: './assets/Dazo/spritesheet.webp', built_in: true, version: 0 },
];
export const BUILT_IN_AVATAR_IDS = new Set(BUILT_IN_AVATARS.map((avatar) => avatar.id));

export function hasAvatarSpritesheet(avatar) {
  return typeof avatar?.path === 'string' && avatar.path.trim() !== '';
}

export function normalizeAvatarList(avatars) {
  const list = BUILT_IN_AVATARS.map((avatar) => ({ ...avatar }));
  if (!Array.isArray(avatars)) return list;
  for (const avatar of avatars) {
    if (hasAvatarSpritesheet(avatar) && !BUILT_IN_AVATAR_IDS.has(avatar.id)) list.push(avatar);
  }
  return list;
}

export function activeAvatarFromList(avatars, activeId) {
  return avatars.find((avatar) => avatar.id === activeId) ?? avatars[0] ?? null;
}

export function avatarSource(avatar, convertFileSrc) {
  if (!hasAvatarSpritesheet(avatar)) return null;
  const path = avatar.path.trim();
  const relative = /^(\.\/|\.\.\/|assets\/)/.test(path);
  const windowsAbsolute = /^[A-Za-z]:[\\/]/.test(path) || path.startsWith('\\\\');
  const url = !windowsAbsolute && /^[A-Za-z][A-Za-z0-9+.-]*:/.test(path);
  let source = relative || url ? path : convertFileSrc(path);
  if (avatar.version !== undefined && avatar.version !== null && avatar.version !== 0) source += `?v=${avatar.version}`;
  return source;
}
