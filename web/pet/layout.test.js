import { describe, expect, it } from 'vitest';
import { createTestEngine, fakeBridge, settle } from './test-support.js';
import { quibHeight, quibWidth } from './helpers.js';
import { computeLayout, mergeLayoutTransactions, completeTransaction, requestLayout } from './layout.js';
import { requestPhysicsLayout } from './loop.js';

const world = { left: 0, top: 0, width: 1920, height: 1080 };

function deferredMoves() {
  const moves = [];
  const bridge = fakeBridge({
    move_pet_window: (rect) => new Promise((resolve, reject) => moves.push({ rect, resolve, reject })),
  });
  return { bridge, moves };
}

async function drive(dom, promise) {
  let done = false;
  const result = promise.then((value) => { done = true; return value; });
  for (let i = 0; i < 50 && !done; i += 1) {
    await settle();
    dom.flushFrames();
  }
  return result;
}

describe('computeLayout', () => {
  it('frames the pet alone with the margin', () => {
    const { ctx } = createTestEngine({ world });
    ctx.state.x = 400.4;
    ctx.state.y = 900.5;
    const layout = computeLayout(ctx);
    expect(layout.stageWidth).toBeCloseTo(201.6, 9);
    expect(layout.stageHeight).toBeCloseTo(214.4, 9);
    expect([layout.quibX, layout.quibY]).toEqual([24, 24]);
    expect([layout.windowX, layout.windowY]).toEqual([376, 877]);
    expect(layout.bubbleSide).toBe('right');
    expect(layout.teleportOriginX).toBeCloseTo(24 + 76.8, 9);
  });

  it('puts a side bubble left of a pet near the right edge and shifts the pet on the stage', () => {
    const { ctx, dom } = createTestEngine({ world });
    dom.setText('bubbleText', 'short');
    ctx.state.bubbleVisible = true;
    const w = quibWidth(ctx);
    ctx.state.y = 500;
    ctx.state.x = 1920 - w - 206;
    const right = computeLayout(ctx);
    expect(right.bubbleSide).toBe('right');
    expect(right.bubbleX).toBeCloseTo(24 + w + 16, 9);
    ctx.state.x += 1;
    const left = computeLayout(ctx);
    expect(left.bubbleSide).toBe('left');
    expect(left.quibX).toBeCloseTo(24 + 165.2 + 16, 9);
    expect(left.bubbleX).toBe(24);
    expect(left.bubbleY).toBeCloseTo(left.quibY + 44, 9);
  });

  it('grows the bubble with its text and puts a top bubble below a pet near the top', () => {
    const { ctx, dom } = createTestEngine({ world });
    ctx.state.bubbleVisible = true;
    ctx.state.bubblePlacement = 'top';
    dom.setText('bubbleText', 'x'.repeat(40));
    ctx.state.x = 800;
    ctx.state.y = 90 + 16 + 4 - 1;
    const layout = computeLayout(ctx);
    expect(layout.bubbleSide).toBe('bottom');
    expect(layout.bubbleY - layout.quibY).toBeCloseTo(quibHeight(ctx) + 16, 9);
    expect(layout.stageHeight).toBeCloseTo(quibHeight(ctx) + 16 + 90 + 48, 9);
    ctx.state.y += 2;
    expect(computeLayout(ctx).bubbleSide).toBe('top');
  });

  it('spans both vortex squares during a teleport', () => {
    const { ctx } = createTestEngine({ world });
    ctx.state.x = 100;
    ctx.state.y = 100;
    ctx.state.teleport = { from: { x: 100, y: 100 }, to: { x: 600, y: 100 } };
    const layout = computeLayout(ctx);
    const w = quibWidth(ctx);
    expect(layout.stageWidth).toBeCloseTo(500 + 240 + 48, 9);
    expect(layout.quibX).toBeCloseTo(24 + 120 - w / 2, 9);
    expect(layout.teleportDestinationX - layout.teleportOriginX).toBeCloseTo(500, 9);
    ctx.state.x = 600;
    const moved = computeLayout(ctx);
    expect(moved.windowX).toBe(layout.windowX);
    expect(moved.quibX - layout.quibX).toBeCloseTo(500, 9);
  });
});

describe('window sync', () => {
  it('keeps one move in flight and merges requests made meanwhile into one follow-up', async () => {
    const { bridge, moves } = deferredMoves();
    const { ctx } = createTestEngine({ world, bridge });
    ctx.state.x = 400;
    ctx.state.y = 800;
    const first = requestLayout(ctx, { reason: 'boot', visibility: 'visible' });
    await settle();
    expect(moves).toHaveLength(1);
    expect(moves[0].rect).toEqual({ x: 376, y: 776, width: 202, height: 215 });
    ctx.state.x = 410;
    const merged = await Promise.all([
      requestLayout(ctx, { reason: 'physics-tick', visibility: 'visible', priority: 'background' }),
      requestLayout(ctx, { reason: 'chat-submit-complete', visibility: 'visible', priority: 'interactive', input: 'focus-chat' }),
      requestLayout(ctx, { reason: 'bubble-message', visibility: 'visible', priority: 'normal' }),
    ]);
    expect(merged).toEqual([false, false, false]);
    expect(ctx.state.layoutPendingTransaction).toMatchObject({
      reason: 'chat-submit-complete', visibility: 'visible', input: 'focus-chat', priority: 'interactive',
    });
    moves[0].resolve();
    expect(await first).toBe(true);
    await settle();
    expect(moves).toHaveLength(2);
    expect(moves[1].rect.x).toBe(386);
    expect(ctx.state.layoutDirty).toBe(false);
    moves[1].resolve();
    await settle();
    expect(moves).toHaveLength(2);
  });

  it('lets a request that waits for readiness run after the call in flight, with its own settings', async () => {
    const { bridge, moves } = deferredMoves();
    const { ctx } = createTestEngine({ world, bridge });
    ctx.state.x = 400;
    ctx.state.y = 800;
    requestLayout(ctx, { reason: 'physics-tick', visibility: 'visible' });
    await settle();
    ctx.state.x = 500;
    const waiting = requestLayout(ctx, { reason: 'boot', visibility: 'visible', waitForReady: true });
    await settle();
    expect(moves).toHaveLength(1);
    moves[0].resolve();
    await settle();
    expect(moves).toHaveLength(2);
    expect(moves[1].rect.x).toBe(476);
    moves[1].resolve();
    expect(await waiting).toBe(true);
  });

  it('sends nothing for an unchanged rectangle', async () => {
    const { bridge, moves } = deferredMoves();
    const { ctx } = createTestEngine({ world, bridge });
    const first = requestLayout(ctx, { visibility: 'visible' });
    await settle();
    moves[0].resolve();
    await first;
    expect(await requestLayout(ctx, { visibility: 'visible' })).toBe(true);
    expect(moves).toHaveLength(1);
  });

  it('forgets the last layout after a failed move so that the next tick retries', async () => {
    const { bridge, moves } = deferredMoves();
    const { ctx } = createTestEngine({ world, bridge });
    const first = requestLayout(ctx, { visibility: 'visible' });
    await settle();
    moves[0].reject(new Error('window refused the move'));
    expect(await first).toBe(true);
    expect(ctx.state.lastLayout).toBeNull();
    expect(ctx.state.layoutBusy).toBe(false);
    requestPhysicsLayout(ctx, 1);
    await settle();
    expect(moves).toHaveLength(2);
    expect(moves[1].rect).toEqual(moves[0].rect);
  });

  it('hides the stage for a structural change and for a hidden request', async () => {
    const bridge = fakeBridge();
    const { ctx, dom } = createTestEngine({ world, bridge });
    ctx.state.x = 800;
    ctx.state.y = 800;
    await drive(dom, requestLayout(ctx, { visibility: 'visible' }));
    const seen = [];
    const original = dom.toggleClass;
    dom.toggleClass = (key, name, on) => {
      if (key === 'body') seen.push([name, on]);
      return original(key, name, on);
    };
    ctx.state.bubbleVisible = true;
    await drive(dom, requestLayout(ctx, { reason: 'bubble-message' }));
    expect(seen).toEqual([['is-quib-layouting', true], ['is-quib-layouting', false]]);
    seen.length = 0;
    let frames = 0;
    const counting = dom.requestFrame;
    dom.requestFrame = (callback) => { frames += 1; return counting(callback); };
    await drive(dom, requestLayout(ctx, { reason: 'bubble-close', visibility: 'hidden' }));
    expect(seen).toEqual([['is-quib-layouting', true], ['is-quib-layouting', false]]);
    expect(frames).toBe(4);
    seen.length = 0;
    ctx.state.bubbleVisible = false;
    ctx.state.mode = 'play';
    await drive(dom, requestLayout(ctx, { reason: 'play' }));
    expect(seen).toEqual([]);
  });

  it('merges by priority and input rank', () => {
    const a = completeTransaction({ reason: 'a', priority: 'interactive', visibility: 'hidden', input: 'focus-play' });
    const b = completeTransaction({ reason: 'b', priority: 'normal', visibility: 'visible', waitForReady: true });
    expect(mergeLayoutTransactions(a, b)).toEqual({
      reason: 'a', priority: 'interactive', input: 'focus-play', visibility: 'visible', waitForReady: true,
      skipHiddenLayout: false,
    });
    expect(mergeLayoutTransactions(null, b)).toBe(b);
    expect(completeTransaction({ skipHiddenLayout: true }).visibility).toBe('visible');
    expect(completeTransaction({}).visibility).toBe('auto');
  });
});
