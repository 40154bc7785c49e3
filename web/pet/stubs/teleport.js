// Teleport: the least the engine needs until the teleport issue lands. True while a teleport exists.
export function updateTeleport(ctx) {
  return Boolean(ctx.state.teleport);
}
