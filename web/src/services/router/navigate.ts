// Moving the page to one of its own addresses without a reload: the address changes and the frame
// follows it as it follows the back and forward buttons.
export function navigateWithin(path: string): void {
  if (`${location.pathname}${location.search}${location.hash}` !== path) history.pushState(null, '', path);
  window.dispatchEvent(new PopStateEvent('popstate', { state: history.state }));
}
