// Modes and shortcuts: the least the engine needs until the modes are built.
export function toggleStandby() {}
export function togglePlayMode() {}
export function handleOptionState() {}
export function handlePlayGameMenuRequest() {}
export function selectPlayGame() {}
export function handleControlListenerStatus() {}
export function requestControlPermissionStatus() {}
export function schedulePlayKeyboardFocus() {}
export function toggleChatHistory() {}
export function cancelPlayResetHold(ctx) {
  Object.assign(ctx.state.playResetHold, { active: false, startedAt: 0, completeAt: 0, hideAt: 0, completed: false });
}
