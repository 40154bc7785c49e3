// Teleport: the least the engine needs until the teleport is built. True while a teleport exists.
export function updateTeleport(ctx) {
  return Boolean(ctx.state.teleport);
}
