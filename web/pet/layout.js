import { clamp } from './shared.js';
import { px, quibHeight, quibWidth, setDataAttribute, setElementStyleValue, setRootStyleProperty } from './helpers.js';
import { logDebug } from './engine.js';
import { getWorld } from './world.js';
import { currentBubbleSize } from './stubs/bubble.js';
import {
  CHAT_COMPOSER_GAP, CHAT_HISTORY_GAP, CHAT_HISTORY_HEIGHT, CHAT_HISTORY_WIDTH, CHAT_INDICATOR_HEIGHT,
  CHAT_INDICATOR_WIDTH, focusChatComposerInput, saveChatContextRect,
} from './stubs/chat.js';
import { playGameRects, positionPlayGameElements } from './stubs/play.js';
import { schedulePlayKeyboardFocus } from './stubs/modes.js';

export const TELEPORT_EFFECT = { size: 240, absorbEnd: 0.46, releaseStart: 0.54 };
export const LAYOUT_PRIORITY = { background: 0, normal: 1, interactive: 2 };
export const LAYOUT_INPUT_PRIORITY = { none: 0, preserve: 1, 'focus-chat': 2, 'focus-play': 3 };
const LAYOUTING = 'is-quib-layouting';
const SIDES = ['right', 'left', 'top', 'bottom'];

function priorityRank(priority) {
  return LAYOUT_PRIORITY[priority] ?? LAYOUT_PRIORITY.normal;
}

function inputRank(input) {
  return LAYOUT_INPUT_PRIORITY[input] ?? 0;
}

export function completeTransaction(transaction = {}) {
  const skipHiddenLayout = transaction.skipHiddenLayout === true;
  return {
    reason: transaction.reason ?? 'default',
    visibility: transaction.visibility ?? (skipHiddenLayout ? 'visible' : 'auto'),
    input: transaction.input ?? 'preserve',
    priority: transaction.priority ?? 'normal',
    waitForReady: transaction.waitForReady === true,
    skipHiddenLayout,
  };
}

export function mergeLayoutTransactions(pending, next) {
  if (!pending) return next;
  const winner = priorityRank(next.priority) >= priorityRank(pending.priority) ? next : pending;
  const input = inputRank(next.input) >= inputRank(pending.input) ? next.input : pending.input;
  return {
    reason: winner.reason,
    priority: winner.priority,
    input,
    visibility: input === 'focus-play' ? 'visible' : winner.visibility,
    waitForReady: pending.waitForReady || next.waitForReady,
    skipHiddenLayout: pending.skipHiddenLayout || next.skipHiddenLayout,
  };
}

export function layoutTransactionShouldHide(ctx, transaction, structural) {
  if (!structural) return false;
  if (transaction.input === 'focus-play' || ctx.state.mode === 'play') return false;
  if (transaction.visibility === 'hidden') return true;
  if (transaction.visibility === 'visible' || transaction.visibility === 'animated') return false;
  if (ctx.state.teleport || ctx.state.skipNextStructuralHide) return false;
  return true;
}

export function currentBubbleRect(ctx, world) {
  const { state, LAYOUT } = ctx;
  const w = quibWidth(ctx);
  const h = quibHeight(ctx);
  const { width: bw, height: bh } = currentBubbleSize(ctx);
  if (state.bubblePlacement === 'top') {
    const x = clamp(w / 2 - bw / 2, world.left - state.x, world.right - state.x - bw);
    const above = -bh - LAYOUT.bubbleGap;
    if (state.y + above >= world.top + 4) return { x, y: above, width: bw, height: bh, side: 'top' };
    return { x, y: h + LAYOUT.bubbleGap, width: bw, height: bh, side: 'bottom' };
  }
  const room = world.right - (state.x + w);
  const side = room >= bw + LAYOUT.bubbleGap + LAYOUT.margin ? 'right' : 'left';
  const gap = state.aiChat.active ? CHAT_COMPOSER_GAP : LAYOUT.bubbleGap;
  return { x: side === 'right' ? w + gap : -bw - gap, y: LAYOUT.bubbleTop, width: bw, height: bh, side };
}

export function currentChatHistoryRect(ctx, world) {
  const { state, LAYOUT } = ctx;
  const w = quibWidth(ctx);
  const room = world.right - (state.x + w);
  const right = room >= CHAT_HISTORY_WIDTH + CHAT_HISTORY_GAP + LAYOUT.margin;
  return {
    x: right ? w + CHAT_HISTORY_GAP : -CHAT_HISTORY_WIDTH - CHAT_HISTORY_GAP,
    y: clamp(0, world.top - state.y, world.bottom - state.y - CHAT_HISTORY_HEIGHT),
    width: CHAT_HISTORY_WIDTH,
    height: CHAT_HISTORY_HEIGHT,
  };
}

export function currentChatIndicatorRect(ctx) {
  const world = getWorld(ctx);
  return {
    x: quibWidth(ctx) - 10,
    y: clamp(-8, world.top - ctx.state.y, quibHeight(ctx) - CHAT_INDICATOR_HEIGHT),
    width: CHAT_INDICATOR_WIDTH,
    height: CHAT_INDICATOR_HEIGHT,
  };
}

function teleportSquare(point, state, w, h) {
  const half = TELEPORT_EFFECT.size / 2;
  const cx = point.x - state.x + w / 2;
  const cy = point.y - state.y + h / 2;
  return { x: cx - half, y: cy - half, width: TELEPORT_EFFECT.size, height: TELEPORT_EFFECT.size, cx, cy };
}

export function computeLayout(ctx) {
  const { state, LAYOUT } = ctx;
  const world = getWorld(ctx);
  const w = quibWidth(ctx);
  const h = quibHeight(ctx);
  const bubbleRoom = state.bubbleVisible || (state.bubbleClosingUntil > 0 && ctx.now() < state.bubbleClosingUntil);
  const hasSessions = state.aiChat.sessions.length > 0;
  const standby = state.mode === 'standby';
  const bubble = bubbleRoom ? currentBubbleRect(ctx, world) : null;
  const indicator = standby && hasSessions ? currentChatIndicatorRect(ctx) : null;
  const history = standby && hasSessions && state.aiChat.historyVisible ? currentChatHistoryRect(ctx, world) : null;
  const origin = state.teleport ? teleportSquare(state.teleport.from, state, w, h) : null;
  const destination = state.teleport ? teleportSquare(state.teleport.to, state, w, h) : null;
  const rects = [{ x: 0, y: 0, width: w, height: h }];
  for (const rect of [bubble, indicator, history, origin, destination]) if (rect) rects.push(rect);
  for (const rect of playGameRects(ctx)) {
    rects.push({ x: rect.x - state.x, y: rect.y - state.y, width: rect.width, height: rect.height });
  }
  let minX = Infinity;
  let minY = Infinity;
  let maxX = -Infinity;
  let maxY = -Infinity;
  for (const rect of rects) {
    minX = Math.min(minX, rect.x);
    minY = Math.min(minY, rect.y);
    maxX = Math.max(maxX, rect.x + rect.width);
    maxY = Math.max(maxY, rect.y + rect.height);
  }
  const quibX = LAYOUT.margin - minX;
  const quibY = LAYOUT.margin - minY;
  const place = (rect, axis) => (rect ? (axis === 'x' ? quibX + rect.x : quibY + rect.y) : 0);
  return {
    world,
    bubbleSide: bubble ? bubble.side : 'right',
    stageWidth: maxX - minX + 2 * LAYOUT.margin,
    stageHeight: maxY - minY + 2 * LAYOUT.margin,
    quibX,
    quibY,
    bubbleX: place(bubble, 'x'),
    bubbleY: place(bubble, 'y'),
    chatIndicatorX: place(indicator, 'x'),
    chatIndicatorY: place(indicator, 'y'),
    chatHistoryX: place(history, 'x'),
    chatHistoryY: place(history, 'y'),
    teleportOriginX: quibX + (origin ? origin.cx : w / 2),
    teleportOriginY: quibY + (origin ? origin.cy : h / 2),
    teleportDestinationX: quibX + (destination ? destination.cx : w / 2),
    teleportDestinationY: quibY + (destination ? destination.cy : h / 2),
    windowX: Math.round(state.x - quibX),
    windowY: Math.round(state.y - quibY),
  };
}

export function applyLayout(ctx, layout) {
  const entries = [
    ['--stage-width', layout.stageWidth], ['--stage-height', layout.stageHeight],
    ['--quib-x', layout.quibX], ['--quib-y', layout.quibY],
    ['--bubble-x', layout.bubbleX], ['--bubble-y', layout.bubbleY],
    ['--chat-indicator-x', layout.chatIndicatorX], ['--chat-indicator-y', layout.chatIndicatorY],
    ['--chat-history-x', layout.chatHistoryX], ['--chat-history-y', layout.chatHistoryY],
    ['--teleport-origin-x', layout.teleportOriginX], ['--teleport-origin-y', layout.teleportOriginY],
    ['--teleport-destination-x', layout.teleportDestinationX], ['--teleport-destination-y', layout.teleportDestinationY],
  ];
  for (const [name, value] of entries) setRootStyleProperty(ctx, name, px(value));
  setElementStyleValue(ctx, 'stage', 'width', px(layout.stageWidth), 'stage:width');
  setElementStyleValue(ctx, 'stage', 'height', px(layout.stageHeight), 'stage:height');
  ctx.dom.toggleClass('bubble', 'is-visible', ctx.state.bubbleVisible);
  for (const side of SIDES) ctx.dom.toggleClass('bubble', `is-${side}`, side === layout.bubbleSide);
  positionPlayGameElements(ctx, layout);
}

function isStructural(layout, last) {
  if (!last) return false;
  return layout.stageWidth !== last.stageWidth || layout.stageHeight !== last.stageHeight ||
    layout.quibX !== last.quibX || layout.quibY !== last.quibY;
}

function windowChanged(layout, last) {
  return !last || layout.windowX !== last.windowX || layout.windowY !== last.windowY ||
    layout.stageWidth !== last.stageWidth || layout.stageHeight !== last.stageHeight;
}

export function nextPaint(ctx) {
  return new Promise((resolve) => {
    ctx.dom.requestFrame(() => ctx.dom.requestFrame(() => resolve()));
  });
}

export async function withHiddenStage(ctx, action) {
  const added = !ctx.dom.hasClass('body', LAYOUTING);
  if (added) {
    ctx.dom.toggleClass('body', LAYOUTING, true);
    await nextPaint(ctx);
  }
  try {
    const result = await action();
    await nextPaint(ctx);
    return result;
  } finally {
    if (added) ctx.dom.toggleClass('body', LAYOUTING, false);
  }
}

export async function syncWindow(ctx, request) {
  const { state } = ctx;
  const transaction = completeTransaction(request);
  if (transaction.visibility === 'hidden') {
    return withHiddenStage(ctx, () =>
      syncWindow(ctx, { ...transaction, visibility: 'visible', skipHiddenLayout: true, waitForReady: true }));
  }
  for (;;) {
    const layout = computeLayout(ctx);
    const last = state.lastLayout;
    const structural = isStructural(layout, last);
    const changed = windowChanged(layout, last);
    if (structural && !transaction.skipHiddenLayout && layoutTransactionShouldHide(ctx, transaction, structural) &&
        !ctx.dom.hasClass('body', LAYOUTING)) {
      return withHiddenStage(ctx, () => syncWindow(ctx, { ...transaction, skipHiddenLayout: true, waitForReady: true }));
    }
    if (state.layoutBusy) {
      if (!transaction.waitForReady) {
        state.layoutDirty = true;
        state.layoutPendingTransaction = mergeLayoutTransactions(state.layoutPendingTransaction, transaction);
        return false;
      }
      try {
        await state.layoutPromise;
      } catch {
        // The failure belongs to the call in flight, which logs it.
      }
      continue;
    }
    if (structural || !last) state.skipNextStructuralHide = false;
    applyLayout(ctx, layout);
    if (!changed) return true;
    await moveWindow(ctx, layout);
    return true;
  }
}

async function moveWindow(ctx, layout) {
  const { state } = ctx;
  saveChatContextRect(ctx);
  state.lastLayout = layout;
  state.layoutBusy = true;
  const rect = { x: layout.windowX, y: layout.windowY, width: Math.ceil(layout.stageWidth), height: Math.ceil(layout.stageHeight) };
  setDataAttribute(ctx, 'stage', 'data-window-rect', `${rect.x},${rect.y},${rect.width},${rect.height}`);
  const call = Promise.resolve().then(() => ctx.bridge.invoke('move_pet_window', rect));
  state.layoutPromise = call;
  try {
    await call;
  } catch (error) {
    logDebug(ctx, 'Pet window move failed:', error);
    // Forgotten so that the next tick sends the rectangle again instead of trusting a window that did not move.
    if (state.lastLayout === layout) state.lastLayout = null;
  } finally {
    state.layoutBusy = false;
    state.layoutPromise = null;
    if (state.layoutDirty) {
      const pending = state.layoutPendingTransaction;
      state.layoutDirty = false;
      state.layoutPendingTransaction = null;
      requestLayout(ctx, pending);
    }
  }
}

export async function requestLayout(ctx, request) {
  const transaction = completeTransaction(request);
  const applied = await syncWindow(ctx, transaction);
  if (applied) {
    if (transaction.input === 'focus-play') schedulePlayKeyboardFocus(ctx);
    if (transaction.input === 'focus-chat') {
      ctx.dom.requestFrame(() => focusChatComposerInput(ctx));
      ctx.dom.setTimer(() => focusChatComposerInput(ctx), 80);
    }
  }
  return applied;
}
