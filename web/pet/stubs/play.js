// Play mode and mini-games: the least the engine needs until play mode is built.
export function updatePlay() {}
export function updatePlayGameDynamics() {}
export function updatePlayGameCollection() {}
export function updatePlayResetHold() {}
export function playGamePlatformEdges() {
  return [];
}
export function isPlayDropThroughEdge() {
  return false;
}
export function resetPlayAirJumps(ctx) {
  ctx.state.playAirJumpsRemaining = 1;
}
export function startPlayJump() {}
export function playGameRects() {
  return [];
}
export function positionPlayGameElements() {}
export function refreshPlayCollectibleSkin() {}
export function handlePlayKeyDown() {}
export function handlePlayKeyUp() {}
export function releasePlayKeys(ctx) {
  for (const key of Object.keys(ctx.state.playKeys)) ctx.state.playKeys[key] = false;
}
