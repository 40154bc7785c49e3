// The engine's runtime record and the tables the configuration fills.
export const RENDER_LIMITS = { screenPadding: 24, maxWindowSize: 4096 };
export const POINTER_TRACKING = { hitSlop: 4 };
export const PHYSICS_LAYOUT_INTERVAL_MS = 1000 / 30;
// A hand-edited grid larger than this would make every sheet load and reset allocate without end.
export const MAX_FRAME_GRID = 64;

export function initialFrame() {
  return { width: 192, height: 208, columns: 8, rows: 9 };
}

export function initialLayout() {
  return { margin: 24, bubbleScale: 0.7, bubbleTextSize: 12, bubbleWidth: 236 * 0.7, bubbleHeight: 88 * 0.7, bubbleGap: 16, bubbleTop: 44 };
}

export function initialPlatform() {
  return { refreshMs: 1200, retryMs: 3000, minWidth: 160, minHeight: 120, edgePadding: 10 };
}

function playGameState() {
  return {
    initialized: false, active: false, mode: 'coinRush', round: 1, score: 0, total: 0, platforms: [], collectibles: [],
    bounds: null, cursorPoint: null, cursorBusy: false, lastCursorRequestAt: 0, nextScoreAt: 0, nextMessageAt: 0,
    throwControlUntil: 0,
  };
}

export function createState(now) {
  return {
    mode: 'free',
    edge: 'floor',
    attachedEdge: null,
    behavior: 'attached',
    action: 'idle',
    facing: 1,
    spriteRotation: 0,
    frameIndex: 0,
    frameClock: 0,
    x: 160,
    y: 120,
    vx: 110,
    targetVx: 110,
    vy: 0,
    wallVelocity: 0,
    wallDirection: -1,
    pauseUntil: 0,
    celebrateUntil: 0,
    nextDecisionAt: 0,
    moveTarget: null,
    airTarget: null,
    bubbleVisible: false,
    bubbleClosingUntil: 0,
    bubblePlacement: 'side',
    bubbleAutoHideAt: 0,
    bubbleAutoHideStartedAt: 0,
    bubbleAutoHideDurationMs: 0,
    bubblePaused: false,
    bubbleSessionId: null,
    bubbleAction: null,
    lastGlobalRightAt: 0,
    avatars: [],
    activeAvatarId: 'verovi',
    spriteSrc: null,
    dragging: null,
    teleport: null,
    modeTransitionBusy: false,
    standbyReturnTarget: null,
    lastControlPermissionHintAt: 0,
    lastPointer: null,
    nextFreeChatterAt: 0,
    lastLayout: null,
    layoutBusy: false,
    layoutDirty: false,
    layoutPromise: null,
    layoutPendingTransaction: null,
    skipNextStructuralHide: false,
    platformWindows: [],
    platformRefreshBusy: false,
    nextPlatformRefreshAt: 0,
    playDesktopSnapshot: null,
    playSnapshot: null,
    playGame: playGameState(),
    playGameMenuOpen: false,
    playKeys: { left: false, right: false, up: false, down: false, jump: false, boost: false },
    playJumpQueuedUntil: 0,
    playJumpHolding: false,
    playJumpHoldUntil: 0,
    playJumpCutQueued: false,
    playAirJumpsRemaining: 1,
    playDropThrough: null,
    playDashCooldownUntil: 0,
    playDashEffectToken: 0,
    playLastTapAt: { left: 0, right: 0, up: 0, down: 0 },
    playReplyToken: 0,
    playResetHold: { active: false, startedAt: 0, completeAt: 0, hideAt: 0, completed: false },
    aiChat: {
      active: false, provider: 'vornhook', config: null, turn: 0, sessions: [], historyVisible: false, attachments: [],
      lastScreenContextError: '',
    },
    notifications: { view: null, lastBubbleKey: '', bubbleMisses: 0, nextBubbleAt: 0 },
    startedAt: now,
    lastFreeInteractionAt: null,
  };
}
