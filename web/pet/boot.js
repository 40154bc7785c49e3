import { initializeConfig, initializePosition } from './helpers.js';
import { logDebug } from './engine.js';
import { applyExternalConfig, initializeAvatar, updateSprite } from './sprite.js';
import { refreshNativeWorld, refreshPlatformWindows } from './world.js';
import { requestLayout } from './layout.js';
import { startFrameLoop } from './loop.js';
import { markUserInteraction, openBubbleAction, holdBubbleCountdown, randomBubbleText, resetBubbleAutoHide } from './stubs/bubble.js';
import {
  CHAT_SESSIONS_KEY, clearChatAttachments, focusChatInput, handleScreenTutorCueEvent, loadAiChatConfig,
  loadChatSessions, refreshChatSessionUi, setAiChatActive, submitAiChat, takeChatAttachments,
} from './stubs/chat.js';
import { handleNotificationsChanged, startNotificationsPolling } from './stubs/notifications.js';
import {
  cancelPlayResetHold, handleControlListenerStatus, handleOptionState, handlePlayGameMenuRequest,
  requestControlPermissionStatus, schedulePlayKeyboardFocus, selectPlayGame, togglePlayMode, toggleStandby,
  toggleChatHistory,
} from './stubs/modes.js';
import {
  handleContextMenu, handleGlobalPointer, handlePointerDown, handlePointerMove, handlePointerUp, handleWheel,
} from './stubs/pointer.js';
import { handlePlayKeyDown, handlePlayKeyUp, releasePlayKeys } from './stubs/play.js';

function chatSessionsChanged(ctx, reason) {
  markUserInteraction(ctx);
  loadChatSessions(ctx);
  refreshChatSessionUi(ctx);
  ctx.state.lastLayout = null;
  requestLayout(ctx, { reason, visibility: 'visible' });
}

async function subscribe(ctx, event, handler) {
  try {
    await ctx.bridge.listen(event, (message) => {
      handler(message?.payload);
      ctx.wake();
    });
  } catch (error) {
    logDebug(ctx, `Event subscription skipped (${event}):`, error);
  }
}

export async function attachGlobalEvents(ctx) {
  const { state } = ctx;
  const table = [
    ['quib-control-double', () => toggleStandby(ctx)],
    ['quib-screen-tutor-cue', (payload) => handleScreenTutorCueEvent(ctx, payload)],
    ['quib-play-toggle', () => togglePlayMode(ctx)],
    ['quib-option-state', (payload) => handleOptionState(ctx, payload === true)],
    ['quib-play-game-menu-request', () => handlePlayGameMenuRequest(ctx)],
    ['quib-play-game-selected', (payload) => selectPlayGame(ctx, payload)],
    ['quib-play-game-menu-visibility', (payload) => { state.playGameMenuOpen = Boolean(payload); }],
    ['quib-surface-error', (payload) => {
      logDebug(ctx, 'Surface window action failed:', payload);
      state.playGameMenuOpen = false;
      cancelPlayResetHold(ctx);
    }],
    ['quib-global-pointer', (payload) => handleGlobalPointer(ctx, payload)],
    ['quib-control-listener-status', (payload) => handleControlListenerStatus(ctx, payload)],
    ['quib-config-changed', (payload) => applyExternalConfig(ctx, payload)],
    ['moxtail-notifications-changed', (payload) => handleNotificationsChanged(ctx, payload)],
  ];
  for (const [event, handler] of table) await subscribe(ctx, event, handler);
}

function closeComposer(ctx) {
  const { state } = ctx;
  state.bubbleVisible = false;
  resetBubbleAutoHide(ctx);
  state.aiChat.historyVisible = false;
  clearChatAttachments(ctx);
  setAiChatActive(ctx, false);
  refreshChatSessionUi(ctx);
  requestLayout(ctx, { reason: 'chat-composer-close', visibility: 'hidden', priority: 'interactive' });
}

export function installPageListeners(ctx) {
  const { dom, state } = ctx;
  const on = (key, type, handler, options) => dom.addListener(key, type, (event) => {
    handler(event);
    ctx.wake();
  }, options);
  const stop = (event) => event.stopPropagation();
  on('quib', 'pointerdown', (event) => handlePointerDown(ctx, event));
  on('quib', 'pointermove', (event) => handlePointerMove(ctx, event));
  on('quib', 'pointerup', (event) => handlePointerUp(ctx, event));
  on('quib', 'pointercancel', (event) => handlePointerUp(ctx, event));
  on('quib', 'contextmenu', (event) => handleContextMenu(ctx, event));
  on('bubble', 'pointerenter', () => holdBubbleCountdown(ctx, true));
  on('bubble', 'pointerleave', () => holdBubbleCountdown(ctx, false));
  on('bubble', 'click', (event) => openBubbleAction(ctx, event));
  on('bubble', 'keydown', (event) => openBubbleAction(ctx, event));
  on('window', 'wheel', (event) => handleWheel(ctx, event), { passive: false });
  on('quib', 'keydown', (event) => handlePlayKeyDown(ctx, event));
  on('quib', 'keyup', (event) => handlePlayKeyUp(ctx, event));
  on('chatForm', 'submit', (event) => submitAiChat(ctx, event));
  on('chatForm', 'pointerdown', stop);
  on('chatForm', 'click', stop);
  on('chatAttach', 'click', (event) => {
    event.preventDefault();
    event.stopPropagation();
    ctx.bridge.invoke('focus_pet_window').catch((error) => logDebug(ctx, 'Chat attachment focus skipped:', error));
    dom.click('chatFile');
  });
  on('chatFile', 'change', () => takeChatAttachments(ctx));
  on('chatInput', 'pointerdown', (event) => { stop(event); focusChatInput(ctx); });
  on('chatInput', 'click', (event) => { stop(event); focusChatInput(ctx); });
  on('chatInput', 'keydown', (event) => {
    stop(event);
    if (event.key !== 'Escape') return;
    event.preventDefault();
    closeComposer(ctx);
  });
  on('chatIndicator', 'click', (event) => { stop(event); toggleChatHistory(ctx); });
  on('chatIndicator', 'pointerdown', stop);
  on('chatHistory', 'pointerdown', stop);
  on('quib', 'blur', () => {
    if (state.mode !== 'play') return;
    releasePlayKeys(ctx);
    dom.requestFrame(() => {
      if (state.mode === 'play' && !dom.focusIsIn('chatInput') && !dom.focusIsIn('chatForm')) schedulePlayKeyboardFocus(ctx);
    });
  });
  on('window', 'blur', () => {
    if (state.mode === 'play') releasePlayKeys(ctx);
  });
  // Pointer moves change nothing on screen, so they do not wake a resting loop.
  dom.addListener('window', 'pointermove', (event) => {
    state.lastPointer = { screenX: event.screenX, screenY: event.screenY, x: event.screenX, y: event.screenY };
  });
  on('window', 'storage', (event) => {
    if (event.key === CHAT_SESSIONS_KEY) chatSessionsChanged(ctx, 'chat-storage-update');
  });
}

async function step(ctx, name, work) {
  try {
    await work();
  } catch (error) {
    logDebug(ctx, `Boot step ${name} skipped:`, error);
  }
}

export async function boot(ctx) {
  await step(ctx, 'config', () => initializeConfig(ctx));
  await step(ctx, 'world', () => refreshNativeWorld(ctx));
  initializePosition(ctx);
  await step(ctx, 'chat sessions', () => {
    loadChatSessions(ctx);
    refreshChatSessionUi(ctx);
  });
  randomBubbleText(ctx);
  refreshPlatformWindows(ctx, ctx.now(), true);
  await step(ctx, 'avatar', () => initializeAvatar(ctx));
  updateSprite(ctx, 0);
  installPageListeners(ctx);
  await attachGlobalEvents(ctx);
  await subscribe(ctx, 'deda-chat-sessions-updated', () => chatSessionsChanged(ctx, 'chat-surface-update'));
  await step(ctx, 'chat config', () => loadAiChatConfig(ctx));
  step(ctx, 'control permission', () => requestControlPermissionStatus(ctx));
  await step(ctx, 'notifications', () => startNotificationsPolling(ctx));
  await step(ctx, 'layout', () =>
    requestLayout(ctx, { reason: 'boot', visibility: 'visible', priority: 'interactive', waitForReady: true }));
  ctx.dom.toggleClass('body', 'is-quib-ready', true);
  ctx.dom.dispatchWindowEvent('moxtail:legacy-ready');
  return startFrameLoop(ctx);
}
