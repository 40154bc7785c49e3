import { describe, expect, it } from 'vitest';
import { createTestEngine } from './test-support.js';
import { quibHeight, quibWidth } from './helpers.js';
import { releaseIntoFreePhysics, finishAttach } from './world.js';
import { startLocalJump } from './decisions.js';
import { findEdgeById } from './world.js';
import { approach, easeOutBack, targetVelocityForDistance, updateFree } from './motion.js';
import { updatePhysics } from './physics.js';

const world = { left: 0, top: 0, width: 1920, height: 1080 };
const FRAME = 1 / 60;

function engine() {
  return createTestEngine({ world });
}

function run(ctx, clock, frames, each = () => {}) {
  for (let i = 0; i < frames; i += 1) {
    clock.now += FRAME * 1000;
    updatePhysics(ctx, FRAME, clock.now);
    each(i);
  }
}

describe('shared motion functions', () => {
  it('approach never passes the target', () => {
    expect(approach(0, 5, 10)).toBe(5);
    expect(approach(10, 5, 2)).toBe(8);
  });

  it('brakes in time', () => {
    expect(targetVelocityForDistance(5, 120, 600)).toBeCloseTo(77.46, 2);
    expect(targetVelocityForDistance(-500, 120, 600)).toBe(-120);
    expect(targetVelocityForDistance(5, 120, 0)).toBe(120);
    expect(targetVelocityForDistance(0, 120, 600)).toBe(0);
  });

  it('easeOutBack overshoots and settles at 1', () => {
    expect(easeOutBack(0)).toBe(0);
    expect(easeOutBack(1)).toBe(1);
    expect(easeOutBack(0.6)).toBeGreaterThan(1);
  });
});

describe('walking', () => {
  it('arrives at a near target without overshooting, then rests', () => {
    const { ctx, clock } = engine();
    finishAttach(ctx, 'floor');
    ctx.state.x = 500;
    ctx.state.vx = 120;
    ctx.state.nextDecisionAt = Infinity;
    ctx.state.moveTarget = { edgeId: 'floor', axis: 'x', value: 505, speed: 120, acceleration: 600 };
    let highest = 0;
    let frames = 0;
    while (ctx.state.moveTarget && frames < 10) {
      run(ctx, clock, 1);
      highest = Math.max(highest, ctx.state.x);
      frames += 1;
    }
    expect(highest).toBeLessThanOrEqual(505);
    expect(frames).toBeLessThanOrEqual(5);
    expect(ctx.state.vx).toBe(0);
    expect(ctx.state.pauseUntil).toBeGreaterThan(clock.now);
    expect(ctx.state.x).toBe(505);
  });

  it('runs at the velocity sign and faces it', () => {
    const { ctx, clock } = engine();
    finishAttach(ctx, 'floor');
    ctx.state.x = 900;
    ctx.state.vx = 110;
    ctx.state.nextDecisionAt = Infinity;
    ctx.state.moveTarget = { edgeId: 'floor', axis: 'x', value: 300, speed: 110, acceleration: 600 };
    run(ctx, clock, 5);
    expect(ctx.state.action).toBe('run_right');
    run(ctx, clock, 30);
    expect(ctx.state.vx).toBeLessThan(0);
    expect(ctx.state.facing).toBe(-1);
    expect(ctx.state.action).toBe('run_left');
  });

  it('climbs from the floor onto the left wall through a transfer', () => {
    const { ctx, clock } = engine();
    finishAttach(ctx, 'floor');
    ctx.state.x = 3;
    ctx.state.vx = 0;
    ctx.state.nextDecisionAt = Infinity;
    ctx.state.moveTarget = { edgeId: 'floor', axis: 'x', value: 0, transferSide: 'left', speed: 110, acceleration: 600 };
    run(ctx, clock, 1);
    expect(ctx.state.edge).toBe('leftWall');
    expect(ctx.state.wallDirection).toBe(-1);
    expect(ctx.state.action).toBe('move_up_left');
    expect(ctx.state.y).toBeCloseTo(1080 - quibHeight(ctx), 9);
  });
});

describe('flight', () => {
  it('a ballistic hop lands exactly on the floor', () => {
    const { ctx, clock } = engine();
    finishAttach(ctx, 'floor');
    ctx.state.x = 800;
    const floorY = 1080 - quibHeight(ctx);
    startLocalJump(ctx, findEdgeById(ctx, 'floor'), { hopsRemaining: 0, vx: 0, velocityMultiplier: 1 });
    let frames = 0;
    let highest = ctx.state.y;
    while (ctx.state.edge === 'jumping' && frames < 200) {
      run(ctx, clock, 1);
      highest = Math.min(highest, ctx.state.y);
      frames += 1;
    }
    expect(ctx.state.edge).toBe('floor');
    expect(ctx.state.y).toBe(floorY);
    expect(frames * FRAME).toBeGreaterThan(1.0);
    expect(frames * FRAME).toBeLessThan(1.1);
    expect(floorY - highest).toBeGreaterThan(105);
    expect(floorY - highest).toBeLessThan(112);
  });

  it('a side hop across a wall line catches the wall', () => {
    const { ctx, clock } = engine();
    finishAttach(ctx, 'floor');
    const rightLine = 1920 - quibWidth(ctx);
    ctx.state.x = rightLine - 20;
    startLocalJump(ctx, findEdgeById(ctx, 'floor'), { hopsRemaining: 0, vx: 200, velocityMultiplier: 1 });
    run(ctx, clock, 12);
    expect(ctx.state.edge).toBe('rightWall');
    expect(ctx.state.wallDirection).toBe(-1);
    expect(ctx.state.x).toBe(rightLine);
  });

  it('a fall beside a wall drifts toward it but never crosses its line', () => {
    const { ctx, clock } = engine();
    const rightLine = 1920 - quibWidth(ctx);
    ctx.state.x = rightLine - 100;
    ctx.state.y = 400;
    ctx.state.vy = 0;
    releaseIntoFreePhysics(ctx, { vy: 0 });
    expect(ctx.state.edge).toBe('falling');
    expect(ctx.state.vx).toBeGreaterThan(0);
    let frames = 0;
    while (ctx.state.edge === 'falling' && frames < 200) {
      run(ctx, clock, 1);
      if (ctx.state.edge === 'falling') expect(ctx.state.x).toBeLessThan(rightLine);
      frames += 1;
    }
    expect(ctx.state.edge).toBe('floor');
    expect(frames * FRAME).toBeGreaterThan(1.05);
    expect(frames * FRAME).toBeLessThan(1.2);
    expect(ctx.state.x).toBeLessThan(rightLine);
    // The plan from a standstill gives up once the remaining time is too short, so the pet lands a little short.
    expect(ctx.state.x).toBeGreaterThan(rightLine - 15);
  });

  it('a fall in the middle of the world goes straight down', () => {
    const { ctx, clock } = engine();
    ctx.state.x = 900;
    ctx.state.y = 1080 - quibHeight(ctx) - 400;
    releaseIntoFreePhysics(ctx, { vy: 0 });
    const xs = new Set();
    run(ctx, clock, 60, () => xs.add(ctx.state.x));
    expect([...xs]).toEqual([900]);
    expect(ctx.state.edge).toBe('floor');
  });

  it('shows the celebration only while resting', () => {
    const { ctx, clock } = engine();
    finishAttach(ctx, 'floor');
    clock.now = 100;
    ctx.state.celebrateUntil = 820;
    ctx.state.pauseUntil = 2000;
    updateFree(ctx, FRAME, clock.now);
    expect(ctx.state.action).toBe('reviewed');
    ctx.state.edge = 'falling';
    ctx.state.behavior = 'air';
    ctx.state.y = 100;
    updateFree(ctx, FRAME, clock.now);
    expect(ctx.state.action).toBe('jump');
  });
});
