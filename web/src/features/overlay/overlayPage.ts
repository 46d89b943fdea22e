// The in-game overlay page: transparent, drawn from the snapshots the main window pushes.
const root = document.getElementById('root');
if (root) root.setAttribute('data-page', 'overlay');
export {};
