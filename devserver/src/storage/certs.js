// A private CA and a server certificate for the storage listener, made once with the openssl
// command into DATA_DIR/tls. The CA file is what a client adds to its trusted roots. P-256 keys:
// every test starts a service with a fresh data folder, and an RSA key takes a second to make.
import { execFile } from 'node:child_process';
import { promises as fs } from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { promisify } from 'node:util';

const run = promisify(execFile);

async function exists(file) {
  try {
    await fs.access(file);
    return true;
  } catch {
    return false;
  }
}

async function openssl(args, cwd) {
  try {
    await run('openssl', args, { cwd });
  } catch (error) {
    throw new Error(`openssl ${args[0]} failed: ${error.stderr || error.message}`);
  }
}

function subjectAltNames(hosts) {
  return [...new Set(hosts)].map((host) => (net.isIP(host) ? `IP:${host}` : `DNS:${host}`)).join(',');
}

/**
 * @param hosts names and addresses the server certificate must cover
 * @returns {Promise<{caFile: string, certFile: string, keyFile: string}>}
 */
export async function ensureCertificates(dataDir, hosts) {
  const dir = path.join(dataDir, 'tls');
  await fs.mkdir(dir, { recursive: true, mode: 0o700 });
  const files = {
    caFile: path.join(dir, 'ca.pem'),
    caKey: path.join(dir, 'ca-key.pem'),
    certFile: path.join(dir, 'server.pem'),
    keyFile: path.join(dir, 'server-key.pem'),
    sanFile: path.join(dir, 'server-san.txt'),
  };
  if (!(await exists(files.caFile)) || !(await exists(files.caKey))) {
    await openssl(
      [
        'req',
        '-x509',
        '-newkey',
        'ec',
        '-pkeyopt',
        'ec_paramgen_curve:prime256v1',
        '-nodes',
        '-sha256',
        '-days',
        '3650',
        '-keyout',
        files.caKey,
        '-out',
        files.caFile,
        '-subj',
        '/CN=ZarvoDesk devserver CA',
        '-addext',
        'basicConstraints=critical,CA:TRUE',
        '-addext',
        'keyUsage=critical,keyCertSign,cRLSign',
      ],
      dir,
    );
    await fs.rm(files.certFile, { force: true });
  }
  const san = subjectAltNames(hosts);
  const currentSan = (await exists(files.sanFile)) ? await fs.readFile(files.sanFile, 'utf8') : '';
  if (!(await exists(files.certFile)) || currentSan !== san) {
    const extFile = path.join(dir, 'server-ext.cnf');
    await fs.writeFile(
      extFile,
      `basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature,keyEncipherment\n` +
        `extendedKeyUsage=serverAuth\nsubjectAltName=${san}\n`,
    );
    await openssl(
      [
        'req',
        '-newkey',
        'ec',
        '-pkeyopt',
        'ec_paramgen_curve:prime256v1',
        '-nodes',
        '-sha256',
        '-keyout',
        files.keyFile,
        '-out',
        'server.csr',
        '-subj',
        '/CN=ZarvoDesk devserver storage',
      ],
      dir,
    );
    await openssl(
      [
        'x509',
        '-req',
        '-in',
        'server.csr',
        '-CA',
        files.caFile,
        '-CAkey',
        files.caKey,
        '-CAcreateserial',
        '-days',
        '825',
        '-sha256',
        '-extfile',
        extFile,
        '-out',
        files.certFile,
      ],
      dir,
    );
    await fs.rm(path.join(dir, 'server.csr'), { force: true });
    await fs.writeFile(files.sanFile, san);
  }
  await fs.chmod(files.caKey, 0o600);
  await fs.chmod(files.keyFile, 0o600);
  return { caFile: files.caFile, certFile: files.certFile, keyFile: files.keyFile };
}
