// Port helpers for child servers that cannot be told "pick any port".
import dgram from 'node:dgram';
import net from 'node:net';
import { setTimeout as sleep } from 'node:timers/promises';

function tryBind(create, port, host) {
  return new Promise((resolve) => {
    const server = create();
    server.once('error', () => resolve(null));
    const done = (bound) => {
      const chosen = bound.address().port;
      server.close(() => resolve(chosen));
    };
    if (server instanceof net.Server) server.listen(port, host, () => done(server));
    else server.bind(port, host, () => done(server));
  });
}

/** A port that is free for both TCP and UDP on the host right now. */
export async function freePort(host) {
  const udpType = net.isIPv6(host) ? 'udp6' : 'udp4';
  for (let attempt = 0; attempt < 20; attempt += 1) {
    const port = await tryBind(() => net.createServer(), 0, host);
    if (port !== null && (await tryBind(() => dgram.createSocket(udpType), port, host)) === port) return port;
  }
  throw new Error(`no free TCP+UDP port on ${host}`);
}

/** Resolves once a TCP connection to host:port succeeds; rejects after timeoutMs or once giveUp() is true. */
export async function waitForTcp(host, port, timeoutMs, giveUp = () => false) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline && !giveUp()) {
    const connected = await new Promise((resolve) => {
      const socket = net.connect(port, host, () => {
        socket.destroy();
        resolve(true);
      });
      socket.once('error', () => resolve(false));
    });
    if (connected) return;
    await sleep(50);
  }
  throw new Error(`nothing listens on ${host}:${port}`);
}
