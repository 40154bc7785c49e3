import { describe, expect, it } from 'vitest';
import { createTestEngine, fakeBridge, settle } from './test-support.js';
import { quibHeight, quibWidth } from './helpers.js';
import {
  edgeTarget, findEdgeById, findLandingEdge, findWallCatchEdge, finishAttach, getEdges, getWorld, keepInsideWorld,
  movementRange, refreshNativeWorld, refreshPlatformWindows, releaseIntoFreePhysics,
} from './world.js';

const world = { left: 0, top: 0, width: 1920, height: 1080 };

function engine(windows = []) {
  const created = createTestEngine({ world });
  created.ctx.state.platformWindows = windows;
  return created;
}

describe('edges', () => {
  it('are the floor and the two walls without windows', () => {
    const { ctx } = engine();
    expect(getEdges(ctx).map((edge) => edge.id)).toEqual(['floor', 'leftWall', 'rightWall']);
  });

  it('take a window top and bottom but not sides too short for the pet', () => {
    const { ctx } = engine([{ id: 7, x: 810, y: 460, width: 300, height: 160 }]);
    expect(getEdges(ctx).map((edge) => edge.id)).toEqual(['floor', 'leftWall', 'rightWall', 'window:7:top', 'window:7:bottom']);
  });

  it('drop sides too near the world edge, bottoms below the world and tops too near the top', () => {
    const { ctx } = engine([
      { id: 1, x: 100, y: 300, width: 400, height: 400 },
      { id: 2, x: 800, y: 900, width: 400, height: 400 },
      { id: 3, x: 1300, y: 100, width: 400, height: 400 },
    ]);
    const ids = getEdges(ctx).map((edge) => edge.id);
    expect(ids).not.toContain('window:1:left');
    expect(ids).toContain('window:1:right');
    expect(ids).not.toContain('window:2:bottom');
    expect(ids).toContain('window:2:top');
    expect(ids).not.toContain('window:3:top');
    expect(ids).toContain('window:3:left');
  });

  it('keep only usable reported windows', async () => {
    const bridge = fakeBridge({
      get_platform_windows: () => [
        { id: 1, x: 0, y: 0, width: 150, height: 400 },
        { id: 2, x: 'a', y: 0, width: 400, height: 400 },
        { id: 3, x: 5000, y: 0, width: 400, height: 400 },
        { id: '4', x: '10', y: 20, width: 400, height: 400 },
      ],
    });
    const { ctx } = createTestEngine({ world, bridge });
    await refreshPlatformWindows(ctx, 0, true);
    expect(ctx.state.platformWindows).toEqual([{ id: 4, x: 10, y: 20, width: 400, height: 400 }]);
    expect(ctx.state.nextPlatformRefreshAt).toBe(1200);
  });

  it('retry after a failed window poll later and empty the list', async () => {
    const bridge = fakeBridge({ get_platform_windows: () => { throw new Error('no'); } });
    const { ctx, clock } = createTestEngine({ world, bridge });
    ctx.state.platformWindows = [{ id: 1, x: 0, y: 0, width: 400, height: 400 }];
    clock.now = 500;
    await refreshPlatformWindows(ctx, 500);
    await settle();
    expect(ctx.state.platformWindows).toEqual([]);
    expect(ctx.state.nextPlatformRefreshAt).toBe(3500);
    expect(ctx.state.platformRefreshBusy).toBe(false);
  });
});

describe('world', () => {
  it('takes the display bounds when usable, else the browser screen', async () => {
    const good = createTestEngine({
      bridge: fakeBridge({ get_display_bounds: () => ({ available: true, left: 'x', top: 10, width: 1280, height: 720 }) }),
    }).ctx;
    await refreshNativeWorld(good);
    expect(getWorld(good)).toEqual({ left: 0, top: 10, right: 1280, bottom: 730, width: 1280, height: 720 });
    const small = createTestEngine({
      bridge: fakeBridge({ get_display_bounds: () => ({ available: true, left: 0, top: 0, width: 100, height: 720 }) }),
    }).ctx;
    await refreshNativeWorld(small);
    expect(getWorld(small)).toEqual({ left: 0, top: 0, right: 1920, bottom: 1080, width: 1920, height: 1080 });
  });

  it('puts the pet at right - w in a world narrower than the pet', () => {
    const { ctx } = createTestEngine({ world: { left: 0, top: 0, width: 100, height: 1080 } });
    ctx.state.x = -50;
    keepInsideWorld(ctx);
    expect(ctx.state.x).toBeCloseTo(100 - quibWidth(ctx), 9);
  });
});

describe('crossing tests', () => {
  it('land on the highest platform the feet crossed, never on the floor, never while rising', () => {
    const { ctx } = engine([
      { id: 1, x: 500, y: 600, width: 400, height: 200 },
      { id: 2, x: 500, y: 640, width: 400, height: 200 },
    ]);
    ctx.state.x = 600;
    ctx.state.vy = 100;
    expect(findLandingEdge(ctx, 590, 700)?.id).toBe('window:1:top');
    expect(findLandingEdge(ctx, 610, 700)?.id).toBe('window:2:top');
    expect(findLandingEdge(ctx, 1070, 1090)).toBeNull();
    ctx.state.vy = -10;
    expect(findLandingEdge(ctx, 590, 700)).toBeNull();
  });

  it('needs the centre at least the padding inside the span', () => {
    const { ctx } = engine([{ id: 1, x: 500, y: 600, width: 400, height: 200 }]);
    ctx.state.vy = 100;
    ctx.state.x = 500 - quibWidth(ctx) / 2 + 9;
    expect(findLandingEdge(ctx, 590, 610)).toBeNull();
    ctx.state.x = 500 - quibWidth(ctx) / 2 + 10;
    expect(findLandingEdge(ctx, 590, 610)?.id).toBe('window:1:top');
  });

  it('catch a wall crossed in the direction of travel, the nearest first', () => {
    const { ctx } = engine();
    const w = quibWidth(ctx);
    const rightLine = 1920 - w;
    expect(findWallCatchEdge(ctx, rightLine - 5, rightLine + 1, 400, 410)?.id).toBe('rightWall');
    expect(findWallCatchEdge(ctx, rightLine - 5, rightLine - 0.5, 400, 410)).toBeNull();
    expect(findWallCatchEdge(ctx, 3, -1, 400, 410)?.id).toBe('leftWall');
    expect(findWallCatchEdge(ctx, 0.05, -0.04, 400, 410)).toBeNull();
  });
});

describe('attaching', () => {
  it('turns the pet right at run speed on a horizontal edge when vx is 0', () => {
    const { ctx } = engine();
    ctx.state.vx = 0;
    finishAttach(ctx, 'floor');
    expect(ctx.state.facing).toBe(1);
    expect(ctx.state.vx).toBe(110);
    expect(ctx.state.action).toBe('run_right');
    expect(ctx.state.y).toBeCloseTo(1080 - quibHeight(ctx), 9);
  });

  it('falls back to the floor for an unknown edge', () => {
    const { ctx } = engine();
    finishAttach(ctx, 'window:99:top');
    expect(ctx.state.edge).toBe('floor');
  });

  it('starts the next hop when landing back on the edge of a local jump', () => {
    const { ctx } = engine();
    ctx.state.airTarget = { edgeId: 'floor', hopsRemaining: 2 };
    finishAttach(ctx, 'floor', { landed: true });
    expect(ctx.state.edge).toBe('jumping');
    expect(ctx.state.airTarget).toEqual({ edgeId: 'floor', hopsRemaining: 1 });
    expect(ctx.state.vx).toBe(0);
  });

  it('ends a hop series when landing on another edge', () => {
    const { ctx } = engine([{ id: 1, x: 500, y: 600, width: 400, height: 200 }]);
    ctx.state.airTarget = { edgeId: 'floor', hopsRemaining: 2 };
    ctx.state.x = 600;
    finishAttach(ctx, 'window:1:top', { landed: true });
    expect(ctx.state.edge).toBe('window:1:top');
    expect(ctx.state.airTarget).toBeNull();
  });

  it.each([
    [8, 'floor'],
    [12, 'falling'],
  ])('let go %s px above the floor: %s', (gap, edge) => {
    const { ctx, clock } = engine();
    clock.now = 1000;
    ctx.state.x = 800;
    ctx.state.y = 1080 - quibHeight(ctx) - gap;
    releaseIntoFreePhysics(ctx);
    expect(ctx.state.edge).toBe(edge);
    if (edge === 'floor') {
      expect(ctx.state.pauseUntil).toBe(1650);
      expect(ctx.state.action).toBe('idle');
    }
  });

  it('clings to a wall 2 px away, moving down', () => {
    const { ctx } = engine();
    ctx.state.x = 2;
    ctx.state.y = 300;
    ctx.state.vy = 0;
    ctx.state.wallVelocity = 0;
    releaseIntoFreePhysics(ctx);
    expect(ctx.state.edge).toBe('leftWall');
    expect(ctx.state.wallDirection).toBe(1);
    expect(ctx.state.action).toBe('move_down_left');
  });

  it('gives positions on the edges', () => {
    const { ctx } = engine();
    const w = quibWidth(ctx);
    const h = quibHeight(ctx);
    expect(movementRange(ctx, findEdgeById(ctx, 'floor'))).toEqual({ axis: 'x', min: 0, max: 1920 - w, span: 1920 - w });
    expect(edgeTarget(ctx, findEdgeById(ctx, 'rightWall'), { x: 0, y: 2000 })).toEqual({ x: 1920 - w, y: 1080 - h });
    expect(edgeTarget(ctx, findEdgeById(ctx, 'leftWall'), { x: 500, y: -20 })).toEqual({ x: 0, y: 0 });
  });
});
