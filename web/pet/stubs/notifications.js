// Notification client: the least the engine needs until the notification client is built.
export function startNotificationsPolling() {}

export function rememberNotificationsView(ctx, view) {
  ctx.state.notifications.view = view ?? null;
}

export function handleNotificationsChanged(ctx, view) {
  rememberNotificationsView(ctx, view);
}
