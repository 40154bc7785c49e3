import { describe, expect, it } from 'vitest';
import { createFakeDom, createTestEngine, fakeBridge, settle } from './test-support.js';
import { boot } from './boot.js';
import { applySpriteFrameData, setAction } from './sprite.js';
import { quibHeight } from './helpers.js';
import { restingSleepMs, startFrameLoop } from './loop.js';
import { finishAttach } from './world.js';
import { computeLayout } from './layout.js';

const world = { left: 0, top: 0, width: 1920, height: 1080 };

function sheet(framesPerRow) {
  return {
    columns: 8, rows: 9, footOffsetY: 0, footOffsetsByRow: new Array(9).fill(0),
    framesByRow: Array.from({ length: 9 }, () => Array.from({ length: framesPerRow }, (_, c) => c)),
  };
}

async function booted({ framesPerRow = 8, bridge = fakeBridge() } = {}) {
  const dom = createFakeDom();
  const { ctx, clock } = createTestEngine({ bridge, dom, detect: () => Promise.resolve(sheet(framesPerRow)) });
  const loop = await boot(ctx);
  await settle();
  return { ctx, clock, dom, bridge, loop };
}

function timersPending(dom) {
  return [...dom.timers.values()];
}

describe('boot', () => {
  it('outside the host runs on the defaults and the browser screen, then marks the page ready', async () => {
    const { ctx, dom, bridge } = await booted();
    expect(ctx.state.x).toBe(240);
    expect(ctx.state.y).toBeCloseTo(1080 - quibHeight(ctx), 9);
    expect(dom.hasClass('body', 'is-quib-ready')).toBe(true);
    expect(dom.events).toEqual(['moxtail:legacy-ready']);
    expect(dom.getText('bubbleText')).toMatch(/ Hello, Moxtail$/);
    const moves = bridge.calls.filter(([command]) => command === 'move_pet_window');
    expect(moves).toEqual([['move_pet_window', { x: 216, y: 890, width: 202, height: 215 }]]);
    expect(dom.attributes.get('stage@data-window-rect')).toBe('216,890,202,215');
    expect(bridge.listeners.has('quib-config-changed')).toBe(true);
    expect(bridge.listeners.has('deda-chat-sessions-updated')).toBe(true);
    expect(dom.frames).toHaveLength(1);
  });

  it('re-applies a changed configuration without reloading the same sheet', async () => {
    let loads = 0;
    const dom = createFakeDom();
    const bridge = fakeBridge();
    const { ctx } = createTestEngine({ bridge, dom, detect: () => { loads += 1; return Promise.resolve(sheet(8)); } });
    await boot(ctx);
    await settle();
    expect(loads).toBe(1);
    bridge.listeners.get('quib-config-changed')({ payload: { avatar: { size: 1 } } });
    await settle();
    expect(loads).toBe(1);
    expect(dom.rootProperties.get('--quib-width')).toBe('192px');
    expect(bridge.calls.filter(([command]) => command === 'move_pet_window').at(-1)[1]).toMatchObject({ width: 240, height: 256 });
    bridge.listeners.get('quib-config-changed')({ payload: { avatar: { active_id: 'dazo' } } });
    await settle();
    expect(loads).toBe(2);
    expect(ctx.state.spriteSrc).toBe('./assets/Dazo/spritesheet.webp');
  });

  it('walks on every animation frame', async () => {
    const { ctx, dom } = await booted();
    let now = 0;
    for (let i = 0; i < 30; i += 1) {
      now += 1000 / 60;
      expect(dom.flushFrames(now)).toBe(1);
      await settle();
    }
    expect(ctx.state.x).not.toBe(240);
    expect(dom.frames).toHaveLength(1);
    expect(timersPending(dom)).toHaveLength(0);
    expect(dom.attributes.get('stage@data-mode')).toBe('free');
  });
});

describe('resting loop', () => {
  async function resting(framesPerRow) {
    const env = await booted({ framesPerRow });
    const { ctx, dom } = env;
    dom.flushFrames(1000);
    await settle();
    finishAttach(ctx, 'floor');
    ctx.state.pauseUntil = 5000;
    ctx.state.lastLayout = computeLayout(ctx);
    ctx.state.nextPlatformRefreshAt = 9000;
    setAction(ctx, 'idle');
    return env;
  }

  it('sleeps until the rest ends while nothing on screen changes', async () => {
    const { ctx, dom } = await resting(1);
    dom.flushFrames(1016);
    await settle();
    expect(dom.frames).toHaveLength(0);
    const [timer] = timersPending(dom);
    expect(timer.ms).toBeCloseTo(5000 - 1016, 6);
    timer.callback();
    expect(dom.frames).toHaveLength(1);
    dom.timers.clear();
    dom.flushFrames(5000);
    await settle();
    expect(ctx.state.pauseUntil).toBe(5000);
    expect(dom.frames).toHaveLength(1);
  });

  it('wakes for the next sprite frame and keeps the animation timing', async () => {
    const { ctx, dom } = await resting(8);
    dom.flushFrames(1016);
    await settle();
    expect(dom.frames).toHaveLength(0);
    const [timer] = timersPending(dom);
    // idle: 6 fps over 8 columns, one frame every 1/6 s, of which one frame step has passed.
    expect(timer.ms).toBeCloseTo(1000 / 6 - 16, 6);
    const index = ctx.state.frameIndex;
    dom.timers.clear();
    timer.callback();
    dom.flushFrames(1016 + 1000 / 6);
    await settle();
    expect(ctx.state.frameIndex).toBe((index + 1) % 8);
  });

  it('is woken at once by a change from outside', async () => {
    const { ctx, dom } = await resting(1);
    dom.flushFrames(1016);
    await settle();
    expect(timersPending(dom)).toHaveLength(1);
    ctx.wake();
    expect(timersPending(dom)).toHaveLength(0);
    expect(dom.frames).toHaveLength(1);
  });

  it('does not sleep while the pet walks, flies or is held', () => {
    const { ctx } = createTestEngine({ world });
    ctx.state.lastLayout = computeLayout(ctx);
    ctx.state.pauseUntil = 5000;
    expect(restingSleepMs(ctx, 1000)).toBe(4000);
    ctx.state.pauseUntil = 0;
    expect(restingSleepMs(ctx, 1000)).toBeNull();
    ctx.state.pauseUntil = 5000;
    ctx.state.behavior = 'air';
    expect(restingSleepMs(ctx, 1000)).toBeNull();
    ctx.state.behavior = 'attached';
    ctx.state.dragging = {};
    expect(restingSleepMs(ctx, 1000)).toBeNull();
    ctx.state.dragging = null;
    ctx.state.lastLayout = null;
    expect(restingSleepMs(ctx, 1000)).toBeNull();
    ctx.state.lastLayout = computeLayout(ctx);
    ctx.state.x += 5;
    expect(restingSleepMs(ctx, 1000)).toBeNull();
    ctx.state.x -= 5;
    ctx.state.pauseUntil = 1020;
    expect(restingSleepMs(ctx, 1000)).toBeNull();
  });

  it('starts with one animation frame', () => {
    const { ctx, dom } = createTestEngine({ world });
    applySpriteFrameData(ctx, sheet(8));
    startFrameLoop(ctx);
    expect(dom.frames).toHaveLength(1);
  });
});
