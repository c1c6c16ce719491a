#!/usr/bin/env node
// Serves the web build on 127.0.0.1, compressed as a web server would send it (gzip when the browser
// accepts it). `node scripts/serve-web.js DIR [PORT]`; the tests start it with serve().
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const zlib = require('zlib');

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.json': 'application/json', '.webmanifest': 'application/manifest+json',
  '.png': 'image/png', '.txt': 'text/plain; charset=utf-8',
};

// `extra` maps URL paths to texts served beside the build (the tests' scripts).
function serve(dir, port = 0, extra = {}) {
  const root = path.resolve(dir);
  const gzipped = new Map(); // path -> {mtime, body}
  const server = http.createServer((request, response) => {
    let name;
    try { name = decodeURIComponent(new URL(request.url, 'http://x').pathname); } catch (e) { name = null; }
    if (name === null || request.method !== 'GET' && request.method !== 'HEAD') {
      response.writeHead(400).end();
      return;
    }
    if (Object.prototype.hasOwnProperty.call(extra, name)) {
      response.writeHead(200, {'Content-Type': 'text/plain; charset=utf-8', 'Cache-Control': 'no-store'});
      response.end(extra[name]);
      return;
    }
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(root, path.normalize(name));
    if (!file.startsWith(root + path.sep)) { response.writeHead(403).end(); return; }
    fs.stat(file, (error, stat) => {
      if (error || !stat.isFile()) { response.writeHead(404).end(); return; }
      const headers = {'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
                       'Cache-Control': 'no-cache'};
      let body = fs.readFileSync(file);
      if (/\bgzip\b/.test(request.headers['accept-encoding'] || '')) {
        let cached = gzipped.get(file);
        if (!cached || cached.mtime !== stat.mtimeMs) {
          cached = {mtime: stat.mtimeMs, body: zlib.gzipSync(body, {level: 9})};
          gzipped.set(file, cached);
        }
        body = cached.body;
        headers['Content-Encoding'] = 'gzip';
      }
      headers['Content-Length'] = body.length;
      response.writeHead(200, headers);
      response.end(request.method === 'HEAD' ? undefined : body);
    });
  });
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
