// The pages' way to the core. Every function looks the native bridge object up at each call and falls back
// to a harmless no-op outside the host, so a page also renders in a plain browser.

export function nativeBridge() {
  if (typeof window === 'undefined') return null;
  return window.__MOXTAIL__ ?? null;
}

export function hasNativeBridge() {
  return nativeBridge() !== null;
}

export function invoke(command, args) {
  const core = nativeBridge()?.core;
  if (typeof core?.invoke !== 'function') return Promise.resolve(undefined);
  return args === undefined ? core.invoke(command) : core.invoke(command, args);
}

export function listen(event, handler) {
  const events = nativeBridge()?.event;
  if (typeof events?.listen !== 'function') return Promise.resolve(() => {});
  return events.listen(event, handler);
}

export function emit(event, payload) {
  const events = nativeBridge()?.event;
  if (typeof events?.emit !== 'function') return Promise.resolve(undefined);
  return events.emit(event, payload);
}

export function convertFileSrc(path, protocol) {
  const core = nativeBridge()?.core;
  if (typeof core?.convertFileSrc !== 'function') return path;
  return core.convertFileSrc(path, protocol);
}

export function getCurrentWindow() {
  const part = nativeBridge()?.window;
  if (typeof part?.getCurrentWindow !== 'function') return null;
  return part.getCurrentWindow() ?? null;
}

export function openDialog(options) {
  const dialog = nativeBridge()?.dialog;
  if (typeof dialog?.open === 'function') return dialog.open(options);
  return invoke('plugin:dialog|open', { options });
}

// Method name, command name, parameter names (in order). Kept in step with the core's command table by a test.
export const COMMAND_METHODS = [
  ['getConfig', 'get_config', []],
  ['getScreenCapturePermissionStatus', 'get_screen_capture_permission_status', []],
  ['requestScreenCapturePermission', 'request_screen_capture_permission', []],
  ['listAvatars', 'list_avatars', []],
  ['setActiveAvatar', 'set_active_avatar', ['avatarId']],
  ['removeAvatar', 'remove_avatar', ['avatarId']],
  ['uploadAvatar', 'upload_avatar', ['originalName', 'bytes']],
  ['setAvatarSize', 'set_avatar_size', ['size']],
  ['setBubbleStyle', 'set_bubble_style', ['bubbleScale', 'bubbleTextSize']],
  ['setAvatarBaseFacing', 'set_avatar_base_facing', ['baseFacing']],
  ['setNormalAnimationSpeed', 'set_normal_animation_speed', ['normalSpeed']],
  ['setTeleportAnimation', 'set_teleport_animation', ['teleportMs']],
  ['setLiveliness', 'set_liveliness', ['liveliness']],
  ['setLanguage', 'set_language', ['language']],
  ['setAppearance', 'set_appearance', ['appearance']],
  ['setScreenCaptureAllowed', 'set_screen_capture_allowed', ['allowScreenCapture']],
  ['setOnboardingHelpDone', 'set_onboarding_help_done', ['helpDone']],
  ['getAiChatConfig', 'get_ai_chat_config', []],
  ['setAiChatConfig', 'set_ai_chat_config', ['patch']],
  ['openCustomAvatarUrl', 'open_custom_avatar_url', []],
  ['hideQuibMenu', 'hide_quib_menu', []],
  ['openAiChatSettings', 'open_ai_chat_settings', []],
  ['hideHelpWindow', 'hide_help_window', []],
  ['openHelpWindow', 'open_help_window', []],
  ['openAboutWindow', 'open_about_window', []],
  ['hideAboutWindow', 'hide_about_window', []],
  ['getAppAbout', 'get_app_about', []],
  ['openNotificationsWindow', 'open_notifications_window', []],
  ['hideNotificationsWindow', 'hide_notifications_window', []],
  ['getNotifications', 'get_notifications', []],
  ['setNotificationsFeedUrl', 'set_notifications_feed_url', ['feedUrl']],
  ['ingestNotificationsFeed', 'ingest_notifications_feed', ['feed']],
  ['recordNotificationsRefreshFailure', 'record_notifications_refresh_failure', ['error']],
  ['markNotificationRead', 'mark_notification_read', ['key']],
  ['openNotificationLink', 'open_notification_link', ['url']],
];

function commandMethod(command, params) {
  if (params.length === 0) return () => invoke(command);
  return (...values) => invoke(command, Object.fromEntries(params.map((param, index) => [param, values[index]])));
}

export const commands = Object.freeze(
  Object.fromEntries(COMMAND_METHODS.map(([method, command, params]) => [method, commandMethod(command, params)])),
);
