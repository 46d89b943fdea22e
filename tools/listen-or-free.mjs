// Listens on `port` of `host`, or on a free port when that one is held by another program (a
// second copy of the stand-ins, say) or not this user's to take; resolves with the port it took.
export function listenOrFree(server, port, host) {
  return new Promise((resolve, reject) => {
    const listen = (wanted) => {
      const failed = (error) => {
        if (wanted !== 0 && (error.code === 'EADDRINUSE' || error.code === 'EACCES')) listen(0);
        else reject(error);
      };
      server.once('error', failed);
      server.listen(wanted, host, () => {
        server.off('error', failed);
        resolve(server.address().port);
      });
    };
    listen(port);
  });
}
