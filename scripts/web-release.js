#!/usr/bin/env node
// Puts the web page of one build together in OUT, as it is deployed:
// - every file but index.html, manifest.webmanifest and sw.js carries its content hash in its name
//   (quarn.3f9a1c2b4d.wasm), so a server may let browsers keep it for a year;
// - index.html names those files and tells the page their sizes (its loading bar counts bytes);
// - sw.js is this build's: its cache is named after the build and lists the build's files;
// - the music is a file of its own, which the page fetches once the menu is up;
// - every compressible file also has .br and .gz copies for servers that send them as they are.
// Files of the previous release in OUT that this one does not have are removed.
// node scripts/web-release.js --from LINK_DIR --page PAGE_DIR --icons ICON_DIR --music FILE --out OUT
//     [--quality BROTLI_QUALITY (11)]
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

// The files of the page left with their own names: what a browser asks for by name.
const FIXED = ['index.html', 'manifest.webmanifest', 'sw.js'];
const COMPRESSIBLE = /\.(html|js|wasm|data|webmanifest|json|txt|svg)$/;
const RECORD = '.release-files';

function options(argv) {
  const result = {};
  for (let i = 0; i < argv.length; i += 2) {
    if (!argv[i].startsWith('--') || i + 1 >= argv.length) throw new Error(`bad argument ${argv[i]}`);
    result[argv[i].slice(2)] = argv[i + 1];
  }
  for (const name of ['from', 'page', 'icons', 'music', 'out']) {
    if (!result[name]) throw new Error(`--${name} is needed`);
  }
  return result;
}

function hashed(name, bytes) {
  const hash = crypto.createHash('sha256').update(bytes).digest('hex').slice(0, 10);
  const dot = name.indexOf('.');
  return `${name.slice(0, dot)}.${hash}${name.slice(dot)}`;
}

function release({from, page, icons, music, out, quality = 11}) {
  fs.mkdirSync(out, {recursive: true});
  const written = new Map(); // name in OUT -> bytes
  const names = {};          // plain name -> hashed name
  const sizes = {};
  const add = (plain, bytes) => {
    const name = hashed(plain, bytes);
    names[plain] = name;
    sizes[plain] = bytes.length;
    written.set(name, bytes);
  };
  add('quarn.js', fs.readFileSync(path.join(from, 'quarn.js')));
  add('quarn.wasm', fs.readFileSync(path.join(from, 'quarn.wasm')));
  add('quarn.data', fs.readFileSync(path.join(from, 'quarn.data')));
  add('quarn-page.js', fs.readFileSync(path.join(page, 'quarn-page.js')));
  add('music.ogg', fs.readFileSync(music));
  for (const size of [192, 512]) add(`icon-${size}.png`, fs.readFileSync(path.join(icons, `icon-${size}.png`)));

  const manifest = JSON.parse(fs.readFileSync(path.join(page, 'manifest.webmanifest'), 'utf8'));
  manifest.icons.forEach(icon => { icon.src = names[icon.src] || icon.src; });
  written.set('manifest.webmanifest', Buffer.from(JSON.stringify(manifest, null, 2) + '\n'));

  // index.html: the plain names become the hashed ones; the page learns the rest from quarnFiles.
  let html = fs.readFileSync(path.join(page, 'index.html'), 'utf8');
  for (const [plain, name] of Object.entries(names)) html = html.split(`"${plain}"`).join(`"${name}"`);
  const files = JSON.stringify({names, sizes});
  if (!html.includes('<!-- quarn:files -->')) throw new Error('index.html has no <!-- quarn:files --> mark');
  html = html.replace('<!-- quarn:files -->', `<script>self.quarnFiles = ${files};</script>`);
  written.set('index.html', Buffer.from(html));

  // The build is named after everything it serves.
  const build = crypto.createHash('sha256');
  for (const name of [...written.keys()].sort()) build.update(name).update(written.get(name));
  const buildId = build.digest('hex').slice(0, 12);
  const precache = ['./', 'manifest.webmanifest', ...Object.values(names)];
  const worker = `const BUILD = ${JSON.stringify(buildId)};\nconst FILES = ${JSON.stringify(precache)};\n` +
                 `const MUSIC = ${JSON.stringify(names['music.ogg'])};\n` +
                 fs.readFileSync(path.join(page, 'sw.js'), 'utf8');
  written.set('sw.js', Buffer.from(worker));

  for (const [name, bytes] of written) {
    const file = path.join(out, name);
    // A hashed file already there is this very file: its copies are too.
    const same = !FIXED.includes(name) && fs.existsSync(file) && fs.existsSync(file + '.br');
    if (same) continue;
    fs.writeFileSync(file, bytes);
    if (!COMPRESSIBLE.test(name)) continue;
    fs.writeFileSync(file + '.gz', zlib.gzipSync(bytes, {level: 9}));
    fs.writeFileSync(file + '.br', zlib.brotliCompressSync(bytes, {params: {
      [zlib.constants.BROTLI_PARAM_QUALITY]: Number(quality), [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length}}));
  }

  // What the last release wrote and this one does not have goes.
  const record = path.join(out, RECORD);
  const kept = new Set();
  for (const name of written.keys()) {
    kept.add(name);
    if (COMPRESSIBLE.test(name)) { kept.add(name + '.gz'); kept.add(name + '.br'); }
  }
  if (fs.existsSync(record)) {
    for (const name of fs.readFileSync(record, 'utf8').split('\n')) {
      if (name && !kept.has(name) && !name.includes('/')) fs.rmSync(path.join(out, name), {force: true});
    }
  }
  fs.writeFileSync(record, [...kept].sort().join('\n') + '\n');
  return {build: buildId, names};
}

module.exports = {release};

if (require.main === module) {
  try {
    const result = release(options(process.argv.slice(2)));
    console.log(`web-release: build ${result.build}`);
  } catch (error) {
    console.error('web-release:', error.message);
    process.exit(1);
  }
}
