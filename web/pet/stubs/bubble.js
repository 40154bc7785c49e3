// Speech bubble: the least the engine needs until the bubble and its chatter are built.
import { uiText, setAiChatActive, CHAT_COMPOSER_HEIGHT, CHAT_COMPOSER_WIDTH } from './chat.js';

export const EMOJI = ['🐾', '✨', '🌸', '⭐', '🍡', '💫', '😺', '🫧'];

export function updateBubbleLifecycle() {}

export function maybeShowFreeRestChatter() {}

export function showBubbleMessage() {}

export function resetBubbleAutoHide(ctx) {
  const { state } = ctx;
  state.bubbleAutoHideAt = 0;
  state.bubbleAutoHideStartedAt = 0;
  state.bubbleAutoHideDurationMs = 0;
  state.bubblePaused = false;
}

export function markUserInteraction(ctx) {
  ctx.state.lastFreeInteractionAt = ctx.now();
}

export function openBubbleAction() {
  return false;
}

export function holdBubbleCountdown() {}

export function currentBubbleSize(ctx) {
  const { LAYOUT } = ctx;
  if (ctx.state.aiChat.active) return { width: CHAT_COMPOSER_WIDTH, height: CHAT_COMPOSER_HEIGHT };
  const contentWidth = Math.max(1, LAYOUT.bubbleWidth - 40 * LAYOUT.bubbleScale);
  const perLine = Math.max(6, Math.floor(contentWidth / (LAYOUT.bubbleTextSize * 0.85)));
  const characters = Array.from(ctx.dom.getText('bubbleText') ?? '').length;
  const lines = Math.max(1, Math.ceil(characters / perLine));
  const textHeight = 18 * LAYOUT.bubbleScale * 2 + lines * LAYOUT.bubbleTextSize * 1.35;
  return { width: LAYOUT.bubbleWidth, height: Math.max(LAYOUT.bubbleHeight, textHeight) };
}

export function randomBubbleText(ctx) {
  setAiChatActive(ctx, false);
  const emoji = EMOJI[Math.floor(ctx.random() * EMOJI.length)];
  ctx.dom.setText('bubbleText', `${emoji} ${uiText(ctx, 'hello')}`);
}
