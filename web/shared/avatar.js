// The avatar catalogue of the pages: the four built-in avatars, then the installed ones from list_avatars.

export const BUILT_IN_AVATARS = Object.freeze([
  Object.freeze({ id: 'duvi', name: 'Duvi', description: 'Built-in Duvi Quib', path: './assets/Duvi/spritesheet.webp', built_in: true, version: 0 }),
  Object.freeze({ id: 'davud', name: 'Davud', description: 'Built-in Davud Quib', path: './assets/Davud/spritesheet.webp', built_in: true, version: 0 }),
  Object.freeze({ id: 'verovi', name: 'Verovi', description: 'Built-in Verovi Quib', path: './assets/Verovi/spritesheet.webp', built_in: true, version: 0 }),
  Object.freeze({ id: 'dazo', name: 'Dazo', description: 'Built-in Dazo Quib', path: './assets/Dazo/spritesheet.webp', built_in: true, version: 0 }),
]);

export const BUILT_IN_AVATAR_IDS = new Set(BUILT_IN_AVATARS.map((avatar) => avatar.id));

export function hasAvatarSpritesheet(avatar) {
  return typeof avatar?.path === 'string' && avatar.path.trim() !== '';
}

export function isProtectedAvatar(avatar) {
  return BUILT_IN_AVATAR_IDS.has(avatar?.id) || avatar?.built_in === true || avatar?.builtIn === true;
}

// Installed avatars follow the built-ins; one with a built-in's id is hidden behind it.
export function normalizeAvatarList(avatars) {
  const list = BUILT_IN_AVATARS.map((avatar) => ({ ...avatar }));
  if (!Array.isArray(avatars)) return list;
  for (const avatar of avatars) {
    if (hasAvatarSpritesheet(avatar) && !BUILT_IN_AVATAR_IDS.has(avatar.id)) list.push(avatar);
  }
  return list;
}

export function activeAvatarFromList(avatars, activeId) {
  if (!Array.isArray(avatars) || avatars.length === 0) return null;
  return avatars.find((avatar) => avatar?.id === activeId) ?? avatars[0];
}

const PAGE_RELATIVE = /^(\.\/|\.\.\/|assets\/)/;
const WINDOWS_ABSOLUTE = /^([A-Za-z]:[/\\]|\\\\)/;
const URL_SCHEME = /^[A-Za-z][A-Za-z0-9+.-]*:/;

// The URL of the avatar's sheet: page-relative paths and URLs as they are, file paths through the bridge's
// converter; a non-zero version is appended so that a rewritten sheet is loaded afresh.
export function avatarSource(avatar, convertFileSrc) {
  if (!hasAvatarSpritesheet(avatar)) return null;
  const path = avatar.path.trim();
  const isUrl = !WINDOWS_ABSOLUTE.test(path) && URL_SCHEME.test(path);
  const source = PAGE_RELATIVE.test(path) || isUrl ? path : convertFileSrc(path);
  return avatar.version ? `${source}?v=${avatar.version}` : source;
}

export function avatarKey(avatar, frame) {
  return [
    avatar?.id ?? 'missing', avatar?.version ?? 0, avatar?.path ?? 'missing',
    frame.width, frame.height, frame.columns, frame.rows,
  ].join(':');
}
