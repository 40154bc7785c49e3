import { setAction } from './sprite.js';
import { keepInsideWorld } from './world.js';
import { updateFree } from './motion.js';
import { updateTeleport } from './stubs/teleport.js';
import { updatePlay, updatePlayGameCollection, updatePlayGameDynamics } from './stubs/play.js';

// Which motion drives the pet this frame: the pointer, a teleport, standby, play or free life.
export function updatePhysics(ctx, delta, now) {
  const { state } = ctx;
  if (state.dragging) return;
  if (updateTeleport(ctx, delta)) return;
  if (state.mode === 'standby') {
    setAction(ctx, 'waiting');
  } else if (state.mode === 'play') {
    updatePlay(ctx, delta, now);
    updatePlayGameDynamics(ctx, delta, now);
    updatePlayGameCollection(ctx, now);
  } else {
    updateFree(ctx, delta, now);
  }
  keepInsideWorld(ctx);
}
