// Sets the chosen theme before the first paint, so that the splash already has the right colours.
(function () {
  try {
    var path = location.pathname;
    var root = document.documentElement;
    if (path === '/overlay' || (path === '/index.html' && location.search === '?overlay=1')) {
      if (new URLSearchParams(location.search).get('demo') !== 'settings') root.setAttribute('data-overlay', '1');
      return;
    }
    var plain = path.replace(/\/+$/, '') || '/';
    var publicPaths = [
      '/reset', '/download', '/pricing', '/terms', '/privacy', '/community-guidelines',
      '/golosovoy-chat-dlya-igr', '/server-dlya-druzey', '/o-quorin', '/golosovoy-chat-dlya-cs2',
      '/golosovoy-chat-dlya-dota-2', '/golosovoy-chat-dlya-rust', '/golosovoy-chat-dlya-pubg',
      '/golosovoy-chat-dlya-roblox', '/esli-chat-perestal-rabotat', '/kak-vybrat-golosovoy-chat',
      '/sravnenie-golosovyh-chatov'
    ];
    if (publicPaths.indexOf(plain) >= 0) return;
    if (localStorage.getItem('quoval_had_session') !== '1') return;
    var theme = localStorage.getItem('quoval_тема') || 'ash';
    if (theme === 'system') {
      theme = window.matchMedia && matchMedia('(prefers-color-scheme: light)').matches ? 'light' : 'amber';
    }
    var colours = { ash: '#2c2d32', onyx: '#000000', light: '#e3e5e8' };
    if (!colours[theme]) return;
    root.setAttribute('data-тема', theme);
    var themeColor = document.querySelector('meta[name="theme-color"]');
    if (themeColor) themeColor.setAttribute('content', colours[theme]);
    if (theme === 'light') {
      var scheme = document.querySelector('meta[name="color-scheme"]');
      if (scheme) scheme.setAttribute('content', 'light');
    }
  } catch (error) {
    // A storage that cannot be read leaves the default look.
  }
})();
