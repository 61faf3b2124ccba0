// Puts the pieces together: stores, object storage (HTTPS), TURN, UDP, then the HTTP API with
// signalling and admin on one port. Returns what the ready line reports and a stop function that
// releases everything, coturn included.
import { promises as fs } from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import path from 'node:path';
import { createAdminHandler } from './admin/admin-handler.js';
import { contentRoutes } from './api/content.js';
import { cosRoutes } from './api/cos.js';
import { deskConfigRoutes } from './api/desk-config.js';
import { recordRoutes } from './api/records.js';
import { screenWallRoutes } from './api/screen-wall.js';
import { userRoutes } from './api/users.js';
import { wsRoutes } from './api/ws.js';
import { createApiHandler } from './http/api-handler.js';
import { serveViewerPage } from './http/viewer-page.js';
import { createLogger } from './log.js';
import { SignallingHub } from './signalling/hub.js';
import { attachSignalling, SIGNALLING_PATH } from './signalling/server.js';
import { checkSessionParams } from './signalling/session-params.js';
import { ensureCertificates } from './storage/certs.js';
import { openObjectStore } from './storage/object-store.js';
import { ScreenWallPictures } from './storage/screen-wall-pictures.js';
import { createStorageServer } from './storage/storage-server.js';
import { UploadGrants } from './storage/upload-grants.js';
import { openAccounts } from './store/accounts.js';
import { openSettings } from './store/settings.js';
import { loadSecrets } from './store/secrets.js';
import { startCoturn } from './turn/coturn.js';
import { startUdpServer } from './udp/udp-server.js';
import { RecentList } from './util/recent-list.js';

const DEFAULT_TURN_PORT = 3478;

const urlHost = (host) => (net.isIPv6(host) ? `[${host}]` : host);

function listen(server, port, host) {
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => {
      server.off('error', reject);
      resolve(server.address().port);
    });
  });
}

function closeServer(server) {
  return new Promise((resolve) => {
    server.close(() => resolve());
    server.closeAllConnections();
  });
}

/**
 * @param config the result of parseConfig
 * @param options.logger defaults to stderr logging (quiet when config.quiet)
 * @returns {Promise<{info: object, stop: () => Promise<void>, killChildrenNow: () => void}>}
 */
export async function startDevServer(config, { logger = createLogger({ quiet: config.quiet }) } = {}) {
  const cleanups = [];
  let coturn;
  const stop = async () => {
    while (cleanups.length > 0) {
      try {
        await cleanups.pop()();
      } catch (error) {
        logger.error(`stopping failed: ${error.message}`);
      }
    }
  };
  try {
    await fs.mkdir(config.dataDir, { recursive: true, mode: 0o700 });
    const secrets = await loadSecrets(config);
    const settings = await openSettings(config.dataDir, (defaults) => checkSessionParams(defaults, { complete: true }));
    const accounts = await openAccounts(config.dataDir);
    const hub = new SignallingHub(logger);
    const records = { logins: new RecentList(100), clicks: new RecentList(100) };

    const tls = await ensureCertificates(config.dataDir, [
      '127.0.0.1',
      '::1',
      'localhost',
      config.publicHost,
      ...(config.bind === '0.0.0.0' || config.bind === '::' ? [] : [config.bind]),
    ]);
    const objectStore = openObjectStore(path.join(config.dataDir, 'objects'));
    const grants = new UploadGrants();
    let storageHost;
    const pictures = new ScreenWallPictures({ objectStore, cdnBase: () => `https://${storageHost}` });
    const storageServer = await createStorageServer({ tls, objectStore, grants, pictures, logger });
    const storagePort = await listen(storageServer, config.ports.storage, config.bind);
    cleanups.push(() => closeServer(storageServer));
    storageHost = `${urlHost(config.publicHost)}:${storagePort}`;

    if (config.startTurn) {
      coturn = await startCoturn({
        dataDir: config.dataDir,
        host: config.bind,
        port: config.ports.turn,
        realm: config.turnRealm,
        username: secrets.turnUsername,
        password: secrets.turnPassword,
        logger,
      });
      cleanups.push(() => coturn.stop());
    }
    const turnPort = coturn?.port ?? (config.ports.turn || DEFAULT_TURN_PORT);
    const builtInTurn = {
      urls: `turn:${urlHost(config.publicHost)}:${turnPort}`,
      username: secrets.turnUsername,
      credential: secrets.turnPassword,
    };
    const turnSettings = () => settings.get('turnserver') ?? builtInTurn;
    const turnView = () => ({ running: Boolean(coturn), realm: config.turnRealm, ...turnSettings() });

    const udp = await startUdpServer({ host: config.bind, port: config.ports.udp, hub, accounts, pictures, logger });
    cleanups.push(() => udp.close());

    const services = {
      logger,
      secrets,
      settings,
      accounts,
      hub,
      records,
      grants,
      pictures,
      udp,
      turnSettings,
      turnView,
      storageHost: () => storageHost,
    };
    const routes = [
      userRoutes,
      deskConfigRoutes,
      screenWallRoutes,
      cosRoutes,
      wsRoutes,
      recordRoutes,
      contentRoutes,
    ].flatMap((area) => area(services));
    const api = createApiHandler({
      routes,
      admin: createAdminHandler(services),
      signingSecret: secrets.signingSecret,
      logger,
    });
    const apiServer = http.createServer(async (req, res) => {
      if (!(await serveViewerPage(req, res))) await api(req, res);
    });
    const io = attachSignalling(apiServer, services);
    const apiPort = await listen(apiServer, config.ports.api, config.bind);
    cleanups.push(
      () =>
        new Promise((resolve) => {
          io.close(() => resolve());
          apiServer.closeAllConnections();
        }),
    );

    const apiHost = `${urlHost(config.publicHost)}:${apiPort}`;
    const info = {
      ready: true,
      pid: process.pid,
      api: `http://${apiHost}`,
      signalling: `ws://${apiHost}`,
      signallingPath: SIGNALLING_PATH,
      admin: `http://${apiHost}/admin`,
      storage: `https://${storageHost}`,
      cdnHost: storageHost,
      caFile: tls.caFile,
      udp: { host: config.publicHost, port: udp.port },
      turn: { running: Boolean(coturn), urls: builtInTurn.urls, realm: config.turnRealm, port: turnPort },
      ports: { api: apiPort, storage: storagePort, udp: udp.port, turn: turnPort },
      dataDir: config.dataDir,
      secretsFile: secrets.file,
      secretSources: secrets.sources,
    };
    logger.info('devserver ready', info);
    return { info, stop, killChildrenNow: () => coturn?.killNow() };
  } catch (error) {
    await stop();
    throw error;
  }
}
