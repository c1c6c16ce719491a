#!/usr/bin/env node
// Serves the web build on 127.0.0.1 as a web server in front of it should: the .br or .gz copy made
// by the build when the browser accepts it (else gzip made here), a year-long immutable cache for the
// files whose names carry their content hash, no-cache for the rest (index.html, the manifest, sw.js).
// `node scripts/serve-web.js DIR [PORT]`; the tests start it with serve().
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.json': 'application/json', '.webmanifest': 'application/manifest+json',
  '.png': 'image/png', '.txt': 'text/plain; charset=utf-8', '.ogg': 'audio/ogg',
};
// A dot-separated segment of 8 or more hex digits: quarn.3f9a1c2b4d.wasm.
const HASHED = /\.[0-9a-f]{8,}\./;
const COMPRESSIBLE = /\.(html|js|wasm|data|webmanifest|json|txt|svg)$/;

function accepts(request, coding) {
  return new RegExp(`\\b${coding}\\b`).test(request.headers['accept-encoding'] || '');
}

// `extra` maps URL paths to texts served beside the build (the tests' scripts). The server's
// setRoot(dir) serves another build from then on; fail(pattern) answers every request whose path
// matches with a 503 until fail(null) (the tests' failed download).
function serve(dir, port = 0, extra = {}) {
  let root = path.resolve(dir);
  let failing = null;
  const gzipped = new Map(); // path -> {mtime, body}
  const server = http.createServer((request, response) => {
    let name;
    try { name = decodeURIComponent(new URL(request.url, 'http://x').pathname); } catch (e) { name = null; }
    if (name === null || request.method !== 'GET' && request.method !== 'HEAD') {
      response.writeHead(400).end();
      return;
    }
    if (failing && failing.test(name)) {
      response.writeHead(503, {'Cache-Control': 'no-store'}).end();
      return;
    }
    if (Object.prototype.hasOwnProperty.call(extra, name)) {
      response.writeHead(200, {'Content-Type': TYPES[path.extname(name)] || TYPES['.txt'], 'Cache-Control': 'no-store'});
      response.end(extra[name]);
      return;
    }
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(root, path.normalize(name));
    if (!file.startsWith(root + path.sep)) { response.writeHead(403).end(); return; }
    fs.stat(file, (error, stat) => {
      if (error || !stat.isFile()) { response.writeHead(404, {'Cache-Control': 'no-store'}).end(); return; }
      const headers = {'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
                       'Cache-Control': HASHED.test(path.basename(file)) ? 'public, max-age=31536000, immutable'
                                                                         : 'no-cache'};
      let body;
      if (COMPRESSIBLE.test(file)) {
        headers.Vary = 'Accept-Encoding';
        if (accepts(request, 'br') && fs.existsSync(file + '.br')) {
          body = fs.readFileSync(file + '.br');
          headers['Content-Encoding'] = 'br';
        } else if (accepts(request, 'gzip') && fs.existsSync(file + '.gz')) {
          body = fs.readFileSync(file + '.gz');
          headers['Content-Encoding'] = 'gzip';
        } else if (accepts(request, 'gzip')) {
          let cached = gzipped.get(file);
          if (!cached || cached.mtime !== stat.mtimeMs) {
            cached = {mtime: stat.mtimeMs, body: zlib.gzipSync(fs.readFileSync(file), {level: 9})};
            gzipped.set(file, cached);
          }
          body = cached.body;
          headers['Content-Encoding'] = 'gzip';
        }
      }
      if (!body) body = fs.readFileSync(file);
      headers['Content-Length'] = body.length;
      response.writeHead(200, headers);
      response.end(request.method === 'HEAD' ? undefined : body);
    });
  });
  server.setRoot = next => { root = path.resolve(next); };
  server.fail = pattern => { failing = pattern; };
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

module.exports = {serve};

if (require.main === module) {
  const dir = process.argv[2] || 'build-web';
  serve(dir, Number(process.argv[3] || 8000)).then(server => {
    console.log(`quarn: serving ${dir} on http://127.0.0.1:${server.address().port}/`);
  }, error => { console.error('serve-web:', error.message); process.exit(1); });
}
