import { describe, expect, it } from 'vitest';
import { createTestEngine, scriptedRandom, seededRandom } from './test-support.js';
import { applyConfig, quibWidth } from './helpers.js';
import { findEdgeById, finishAttach } from './world.js';
import {
  chooseMoveTarget, decideEdgeBehavior, decisionChances, livelinessMul, restForAWhile, scheduleNextDecision,
} from './decisions.js';

const world = { left: 0, top: 0, width: 1920, height: 1080 };
const DRAWS = 100000;

function distribution(edgeId, { seed, liveliness = 0.5 }) {
  const { ctx } = createTestEngine({ world, random: seededRandom(seed) });
  applyConfig(ctx, { behavior: { liveliness } });
  const counts = {};
  for (let i = 0; i < DRAWS; i += 1) {
    finishAttach(ctx, edgeId);
    ctx.state.x = edgeId === 'floor' ? 800 : ctx.state.x;
    ctx.state.y = edgeId === 'floor' ? ctx.state.y : 400;
    ctx.state.nextDecisionAt = 0;
    const outcome = decideEdgeBehavior(ctx, findEdgeById(ctx, edgeId), 1000);
    counts[outcome] = (counts[outcome] ?? 0) + 1;
  }
  return Object.fromEntries(Object.entries(counts).map(([name, count]) => [name, count / DRAWS]));
}

function expectShares(shares, expected) {
  expect(Object.keys(shares).sort()).toEqual(Object.keys(expected).sort());
  for (const [name, share] of Object.entries(expected)) expect(Math.abs(shares[name] - share)).toBeLessThan(0.005);
}

describe('free-mode decisions', () => {
  it('on the floor follow the configured chances', () => {
    expectShares(distribution('floor', { seed: 11 }), {
      rest: 0.24, hop: 0.16, 'side-hop': 0.28, 'idle-rest': 0.0576, 'floor-hop': 0.0525, none: 0.2099,
    });
  });

  it('on a wall only rest, idle rest or nothing', () => {
    expectShares(distribution('leftWall', { seed: 23 }), { rest: 0.24, 'idle-rest': 0.1368, none: 0.6232 });
  });

  it('on the floor of a lively pet shift toward jumps', () => {
    const shares = distribution('floor', { seed: 37, liveliness: 1 });
    expect(Math.abs(shares.rest - 0.1583)).toBeLessThan(0.005);
    expect(Math.abs(shares.hop - 0.2425)).toBeLessThan(0.005);
    expect(Math.abs(shares['side-hop'] - (0.1819 + 0.2425))).toBeLessThan(0.005);
  });

  it('wait for the next decision time', () => {
    const random = scriptedRandom([]);
    const { ctx } = createTestEngine({ world, random });
    ctx.state.nextDecisionAt = 2000;
    expect(decideEdgeBehavior(ctx, findEdgeById(ctx, 'floor'), 1999)).toBeNull();
  });

  it('turn the platform slice into a side hop without other platforms', () => {
    // r = 0.45 lies in the platform slice (0.40 .. 0.52); then direction, distance, flight time and the take-off speed.
    const random = scriptedRandom([0.5, 0.45, 0.9, 0.5, 0.5, 0.5]);
    const { ctx } = createTestEngine({ world, random });
    finishAttach(ctx, 'floor');
    ctx.state.x = 800;
    expect(decideEdgeBehavior(ctx, findEdgeById(ctx, 'floor'), 0)).toBe('side-hop');
    const w = quibWidth(ctx);
    const distance = 0.65 * w + 0.5 * (3 * w - 0.65 * w);
    expect(ctx.state.vx).toBeCloseTo(distance / 0.7, 6);
    expect(ctx.state.airTarget).toEqual({ edgeId: 'floor', hopsRemaining: 0 });
  });
});

describe('liveliness', () => {
  it.each([
    [-1, [2, 1, 0.5]],
    [-0.7, [1.6245, 1, 0.6156]],
    [-0.6, [1.5157, 1, 0.6598]],
    [0.6, [0.6598, 1, 1.5157]],
  ])('factor of strength %s at 0, 0.5 and 1', (strength, factors) => {
    [0, 0.5, 1].forEach((liveliness, index) => {
      const { ctx } = createTestEngine({ world });
      applyConfig(ctx, { behavior: { liveliness } });
      expect(livelinessMul(ctx, strength)).toBeCloseTo(factors[index], 4);
    });
  });

  it.each([
    [1, 650, 1950, 400, 954],
    [0, 2600, 7800, 1056, 2518],
  ])('liveliness %s: decisions every %s..%s ms, rests %s..%s ms', (liveliness, gapMin, gapMax, restMin, restMax) => {
    for (const draw of [0, 0.999999]) {
      const { ctx } = createTestEngine({ world, random: () => draw });
      applyConfig(ctx, { behavior: { liveliness } });
      scheduleNextDecision(ctx, 0);
      restForAWhile(ctx, 0);
      const expectedGap = draw === 0 ? gapMin : gapMax;
      const expectedRest = draw === 0 ? restMin : restMax;
      expect(Math.abs(ctx.state.nextDecisionAt - expectedGap)).toBeLessThan(1);
      expect(Math.abs(ctx.state.pauseUntil - expectedRest)).toBeLessThan(2);
    }
  });

  it('caps the rest chance at 0.6 and gives 0.3638 for a calm pet', () => {
    const { ctx } = createTestEngine({ world });
    applyConfig(ctx, { behavior: { rest_probability: 1 } });
    expect(decisionChances(ctx).rest).toBe(0.6);
    applyConfig(ctx, { behavior: { liveliness: 0 } });
    expect(decisionChances(ctx).rest).toBeCloseTo(0.3638, 4);
  });
});

describe('walking targets', () => {
  it('move onto the left wall from the floor with a transfer draw', () => {
    // transfer chance, then the left end of the two.
    const random = scriptedRandom([0.1, 0.2, 0.5, 0.5]);
    const { ctx } = createTestEngine({ world, random });
    finishAttach(ctx, 'floor');
    chooseMoveTarget(ctx, findEdgeById(ctx, 'floor'));
    expect(ctx.state.moveTarget).toMatchObject({ edgeId: 'floor', value: 0, transferSide: 'left' });
  });

  it('leave a desktop wall for the floor at its bottom', () => {
    const random = scriptedRandom([0.1, 0.5, 0.5]);
    const { ctx } = createTestEngine({ world, random });
    finishAttach(ctx, 'rightWall');
    chooseMoveTarget(ctx, findEdgeById(ctx, 'rightWall'));
    expect(ctx.state.moveTarget).toMatchObject({ edgeId: 'rightWall', axis: 'y', transferFloor: true });
    expect(ctx.state.moveTarget.speed).toBeCloseTo(70 * 1.04, 9);
    expect(ctx.state.moveTarget.acceleration).toBeCloseTo(800 * 0.45, 9);
  });
});
