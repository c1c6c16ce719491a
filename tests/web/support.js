// What the browser tests share: the served build, the native headless runs to compare with, scene
// dumps read in the page, and canvas pixels turned into page coordinates.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const {execFileSync, spawn} = require('child_process');
const {PNG} = require('pngjs');
const {serve} = require('../../scripts/serve-web.js');
const {launch} = require('./browser.js');

const ROOT = path.resolve(__dirname, '../..');
const BUILD = path.resolve(process.env.QUARN_BUILD || path.join(ROOT, 'build'));
const WEB_BUILD = path.resolve(process.env.QUARN_WEB_BUILD || path.join(ROOT, 'build-web'));
const CANVAS = {width: 128, height: 192};

function tempDir(name) {
  return fs.mkdtempSync(path.join(os.tmpdir(), `quarn-web-${name}-`));
}

// Every "frames N" and "wait S" of a script as single frames, each followed by a shot, so that two
// runs can be compared frame for frame. Returns the script and the shot names in order.
function everyFrameShot(script) {
  const out = ['frames 1', 'shot f00000.png'];
  const shots = ['f00000.png'];
  const shoot = () => {
    const name = `f${String(shots.length).padStart(5, '0')}.png`;
    shots.push(name);
    out.push('frames 1', `shot ${name}`);
  };
  for (const raw of script.split('\n')) {
    const line = raw.trim();
    const [command, value] = line.split(/\s+/);
    let frames = 0;
    if (command === 'frames') frames = Number(value);
    else if (command === 'wait') frames = Math.ceil(Number(value) * 60 - 1e-9);
    else if (line && !line.startsWith('#')) out.push(line);
    for (let i = 0; i < frames; i++) shoot();
  }
  return {script: out.join('\n') + '\n', shots};
}

// The native program, headless, on a fresh save directory; the script's files land in `dir`.
function runNative(script, dir, extraArgs = []) {
  fs.writeFileSync(path.join(dir, 'script.txt'), script);
  execFileSync(path.join(BUILD, 'bin/quarn'),
               ['--data', path.join(BUILD, 'data'), '--save-dir', path.join(dir, 'save'), '--lang', 'en',
                '--script', 'script.txt', ...extraArgs],
               {cwd: dir, stdio: ['ignore', 'ignore', 'pipe'], timeout: 300000});
}

function decodePng(bytes) {
  const png = PNG.sync.read(Buffer.from(bytes));
  return {width: png.width, height: png.height, data: png.data};
}

function samePicture(a, b) {
  return a.width === b.width && a.height === b.height && Buffer.compare(a.data, b.data) === 0;
}

// A browser and the build served on a loopback port; `extra` maps URL paths to served texts.
async function start(extra = {}) {
  const server = await serve(WEB_BUILD, 0, extra);
  const browser = await launch();
  const base = `http://127.0.0.1:${server.address().port}/`;
  const stop = async () => {
    await browser.close();
    await new Promise(resolve => { server.close(resolve); server.closeAllConnections(); });
  };
  return {server, browser, base, stop};
}

// A page that reports its errors; `viewport` as puppeteer takes it.
async function openPage(browser, viewport = {width: 400, height: 800}) {
  const page = await browser.newPage();
  page.quarnLog = [];
  page.on('console', message => page.quarnLog.push(message.text()));
  page.on('pageerror', error => page.quarnLog.push('page error: ' + error.message));
  await page.setViewport(viewport);
  return page;
}

async function waitStarted(page, timeout = 60000) {
  await page.waitForFunction('window.quarn && window.quarn.started', {timeout});
}

// A script run in the page at fixed frames; throws unless it ends well.
async function run(page, script) {
  const result = await page.evaluate(text => window.quarn.run(text), script);
  if (!result || result.code !== 0) throw new Error(`script failed: ${JSON.stringify(result)}\n${script}`);
  return result;
}

// The scene tree of the page's game now (a "scene" line runs no frame).
async function scene(page) {
  await run(page, 'scene /scene.json');
  const bytes = await page.evaluate(() => window.quarn.readFile('/scene.json'));
  return JSON.parse(Buffer.from(bytes).toString('utf8'));
}

// The nodes drawn into the canvas, as the e2e tests index them: the canvas root (the first node with a
// box) is drawn by hand and stays hidden itself; below it a node shows when it and its parents are
// visible and not fully transparent.
function nodes(tree, visibleOnly = true) {
  const all = [];
  const walk = (node, shown, underCanvas) => {
    const isCanvasRoot = Array.isArray(node.box) && !underCanvas;
    if (underCanvas) {
      shown = shown && node.visible !== false && node.opacity !== 0;
      if (shown || !visibleOnly) all.push(node);
    }
    (node.children || []).forEach(child => walk(child, shown, underCanvas || isCanvasRoot));
  };
  walk(tree, true, false);
  return all;
}

function findNode(tree, name) {
  return nodes(tree).find(node => node.name === name);
}

// The texts a node shows, in drawing order (a strand's letters).
function shownTexts(node) {
  return nodes(node).filter(n => typeof n.text === 'string').map(n => n.text).join('');
}

// Page (CSS) coordinates of the centre of canvas pixel (x, y), y up from the bottom as scripts
// count, from where the page shows the canvas.
async function pagePoint(page, x, y) {
  const rect = await page.evaluate(() => {
    const r = document.getElementById('screen').getBoundingClientRect();
    return {left: r.left, top: r.top, width: r.width, height: r.height};
  });
  const scale = rect.width / CANVAS.width;
  return {x: rect.left + (x + 0.5) * scale, y: rect.top + (CANVAS.height - y - 0.5) * scale, scale, rect};
}

// The save record as quarn-tool reads it.
function saveRecord(bytes, dir) {
  const file = path.join(dir, 'qrn.sav');
  fs.writeFileSync(file, Buffer.from(bytes));
  const text = execFileSync(path.join(BUILD, 'bin/quarn-tool'), ['save-show', file]).toString();
  return JSON.parse(text);
}

// The configuration server program on a free loopback port; resolves once it listens.
function startConfigServer(variantsFile) {
  return new Promise((resolve, reject) => {
    const child = spawn(path.join(BUILD, 'bin/quarn-config-server'),
                        ['--port', '0', '--variants', variantsFile], {stdio: ['ignore', 'pipe', 'pipe']});
    let log = '';
    child.stderr.on('data', chunk => { log += chunk; });
    child.stdout.on('data', chunk => {
      const match = /listening on [^:]+:(\d+)/.exec(String(chunk));
      if (match) resolve({port: Number(match[1]), log: () => log, stop: () => child.kill()});
    });
    child.on('error', reject);
    child.on('exit', code => reject(new Error(`config server ended (${code}): ${log}`)));
  });
}

// The day's shortest solution (quarn-tool daily) as script lines of keys, as the native e2e runs
// play it: the mutation's key, the position by Down presses (Down then Up for the first one, so
// that the focus reaches the confirm button), Enter, then the letter's key. Also the moves.
function dailyKeys(day) {
  const lines = execFileSync(path.join(BUILD, 'bin/quarn-tool'), ['daily', day]).toString().trim().split('\n');
  const moves = lines.slice(1).map(line => line.split(' '));
  const keys = [];
  for (const [kind, pos, letter] of moves) {
    keys.push(`key ${{ins: 'i', del: 'd', sub: 's', inv: 'v'}[kind]}`, 'wait 0.3');
    if (Number(pos) === 0) keys.push('key down', 'key up');
    for (let i = 0; i < Number(pos); i++) keys.push('key down');
    keys.push('key enter', 'wait 0.3');
    if (letter) keys.push(`key ${letter.toLowerCase()}`, 'wait 0.3');
  }
  return {script: keys.join('\n'), moves};
}

// Taps the button of that name on screen (a menu may share the name), then lets 1.5 s pass.
async function tapNamed(page, name) {
  const node = nodes(await scene(page)).find(n => n.name === name && /MenuItem/.test(n.type));
  if (!node || !node.box) throw new Error(`no ${name} on screen`);
  await run(page, `tap ${node.box[0] + node.box[2] / 2} ${node.box[1] + node.box[3] / 2}\nwait 1.5`);
}

// Polls check (async) every 200 ms until it gives something truthy, which it resolves with.
async function until(check, what, timeout = 20000) {
  const end = Date.now() + timeout;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`gave up waiting for ${what}`);
    await new Promise(resolve => setTimeout(resolve, 200));
  }
}

// quarn-server on a free loopback port with its embedded store in `dir`, its clock on `day`, and
// with `web` (a web build) the page beside the API. Resolves once it listens; log() is its access
// log and messages so far.
function startGameServer(dir, day, web = null) {
  const args = ['--data', path.join(dir, 'store'), '--listen', '127.0.0.1:0', '--date', day,
                '--achievements', path.join(BUILD, 'data/achievements.json.kvz'), '--max-seconds', '600'];
  if (web) args.push('--web', web);
  return new Promise((resolve, reject) => {
    const child = spawn(path.join(BUILD, 'bin/quarn-server'), args, {stdio: ['ignore', 'pipe', 'pipe']});
    let log = '';
    child.stderr.on('data', chunk => { log += chunk; });
    child.stdout.on('data', chunk => {
      const match = /listening on [^:]+:(\d+)/.exec(String(chunk));
      if (match) {
        const url = `http://127.0.0.1:${match[1]}`;
        resolve({url, log: () => log, stop: () => child.kill()});
      }
    });
    child.on('error', reject);
    child.on('exit', code => reject(new Error(`quarn-server ended (${code}): ${log}`)));
  });
}

module.exports = {ROOT, BUILD, WEB_BUILD, CANVAS, tempDir, everyFrameShot, runNative, decodePng, samePicture,
                  start, openPage, waitStarted, run, scene, nodes, findNode, shownTexts, pagePoint, saveRecord,
                  startConfigServer, dailyKeys, tapNamed, until, startGameServer};
