// Figures of the web build beside the native one (docs/PERFORMANCE.md): the bytes a first visit
// downloads compressed (before the music), the time to an interactive main menu, cold and warm, on a
// plain and on a slow phone network, and frame times of the main menu, a level and the win screen,
// in the page and natively. `node measure.js` after make web (QUARN_WEB_BUILD picks another build).
'use strict';
const fs = require('fs');
const path = require('path');
const {execFileSync} = require('child_process');
const {PNG} = require('pngjs');
const s = require('./support.js');

const LESSONS = fs.readFileSync(path.join(__dirname, 'lessons.txt'), 'utf8').split('\n')
  .map(line => line.trim()).filter(line => line && !line.startsWith('#'));
const TO_LEVEL = LESSONS.slice(0, LESSONS.indexOf('tap 84 130') + 2);        // menu, play, into lesson 1
const TO_WIN = LESSONS.slice(0, LESSONS.indexOf('tap 55 127') + 1).concat(['wait 3']); // lesson 1 won
// The screens whose frames are timed (profile.js profiles them too).
const SCREENS = [{key: 'menu', name: 'main menu', lines: ['wait 3']},
                 {key: 'level', name: 'a level (first lesson)', lines: TO_LEVEL},
                 {key: 'win', name: 'win screen', lines: TO_WIN}];
const SAMPLES = 300;
const BATCH = 3000;

function kib(bytes) { return (bytes / 1024).toFixed(0) + ' KiB'; }

// The files of a first visit up to an interactive menu, as index.html names them, at the size a
// server sends them (the build's .br copy where there is one).
function sizes() {
  const html = fs.readFileSync(path.join(s.WEB_BUILD, 'index.html'), 'utf8');
  const {names} = JSON.parse(/self\.quarnFiles = (\{.*?\});/.exec(html)[1]);
  const files = ['index.html', names['quarn-page.js'], names['quarn.js'], names['quarn.wasm'], names['quarn.data'],
                 'manifest.webmanifest', names['icon-192.png']];
  let raw = 0, sent = 0;
  const rows = files.map(name => {
    const file = path.join(s.WEB_BUILD, name);
    const bytes = fs.statSync(file).size;
    const packed = fs.existsSync(file + '.br') ? fs.statSync(file + '.br').size : bytes;
    raw += bytes;
    sent += packed;
    return `| ${name} | ${kib(bytes)} | ${kib(packed)} |`;
  });
  const music = fs.statSync(path.join(s.WEB_BUILD, names['music.ogg'])).size;
  return {rows, raw, sent, music};
}

// The play button at rest, as the native run shows it: its box and pixels in the canvas.
function restingMenu() {
  const dir = s.tempDir('menu');
  s.runNative('wait 3\nshot menu.png\nscene menu.json\n', dir);
  const png = PNG.sync.read(fs.readFileSync(path.join(dir, 'menu.png')));
  const play = s.findNode(JSON.parse(fs.readFileSync(path.join(dir, 'menu.json'), 'utf8')), 'play');
  fs.rmSync(dir, {recursive: true, force: true});
  // Scene boxes are y up from the bottom; canvas rows go down.
  const [x, y, w, h] = play.box.map(Math.round);
  const top = png.height - y - h;
  const pixels = [];
  for (let row = top; row < top + h; row++)
    for (let col = x; col < x + w; col++) pixels.push(...png.data.subarray((row * png.width + col) * 4, (row * png.width + col) * 4 + 4));
  return {x, top, w, h, pixels};
}

// The page's own probe: after each animation frame it reads the button's few pixels off the canvas
// (a getImageData of some hundred pixels) and notes when they first are those of the resting menu.
function installProbe(page, menu) {
  return page.evaluateOnNewDocument(m => {
    const look = () => {
      const canvas = document.getElementById('screen');
      if (canvas && canvas.width === 128 && window.quarn && window.quarn.framesShown > 0) {
        const data = canvas.getContext('2d').getImageData(m.x, m.top, m.w, m.h).data;
        let same = data.length === m.pixels.length;
        for (let i = 0; same && i < data.length; i++) same = data[i] === m.pixels[i];
        if (same) { self.quarnInteractiveAt = performance.now(); return; }
      }
      requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  }, menu);
}

// The player's probe: after each animation frame from the first one shown, it taps (a pointer down
// and up, as a touch) where the play button stands at rest, until a tap is taken: the button's sound
// is asked for. The page's sound calls are watched, nothing of the game is asked. The tap is taken
// while the button still slides in, as in the native program (bench GameStartToMainMenu); what it
// does, the first lesson starting, is checked by the caller.
function installTapProbe(page, menu) {
  return page.evaluateOnNewDocument(m => {
    let lastTap = 0;
    const watchSound = () => {
      const audio = window.Module && window.Module.quarnAudio;
      if (!audio || audio.quarnWatched) return;
      audio.quarnWatched = true;
      const play = audio.play;
      audio.play = function (id, path, loop) {
        if (!loop && !self.quarnTapTakenAt && lastTap) { self.quarnTapTakenAt = lastTap; self.quarnTapSound = path; }
        return play.apply(this, arguments);
      };
    };
    const tap = () => {
      watchSound();
      if (self.quarnTapTakenAt) return;
      const canvas = document.getElementById('screen');
      if (canvas && canvas.width === 128 && window.quarn && window.quarn.framesShown > 0) {
        const r = canvas.getBoundingClientRect();
        const at = {clientX: r.left + (m.x + m.w / 2) * r.width / 128, clientY: r.top + (m.top + m.h / 2) * r.height / 192,
                    pointerId: 7, pointerType: 'touch', isPrimary: true, bubbles: true, cancelable: true};
        lastTap = performance.now();
        canvas.dispatchEvent(new PointerEvent('pointerdown', at));
        canvas.dispatchEvent(new PointerEvent('pointerup', at));
      }
      requestAnimationFrame(tap);
    };
    requestAnimationFrame(tap);
  }, menu);
}

// From the navigation, in milliseconds: the first frame, the menu taking a tap on its play button
// (the tap probe) and the menu at rest (the pixel probe). Each probe has a browser context of its own
// (the tap starts a lesson): a cold start (empty caches), then a warm one (the service worker and the
// HTTP cache filled by the first), on the network given.
async function timeToMenu(browser, base, menu, network) {
  const times = {};
  for (const probe of ['rest', 'tap']) {
    const context = await browser.createBrowserContext();
    const page = await s.openPage(context, {width: 400, height: 800});
    await (probe === 'rest' ? installProbe(page, menu) : installTapProbe(page, menu));
    if (network) {
      const cdp = await page.createCDPSession();
      await cdp.send('Network.emulateNetworkConditions', {offline: false, ...network});
    }
    for (const visit of ['cold', 'warm']) {
      await page.goto(base + '?lang=en');
      const mark = probe === 'rest' ? 'self.quarnInteractiveAt' : 'self.quarnTapTakenAt';
      await page.waitForFunction(mark, {timeout: 60000, polling: 100});
      const [at, firstFrame] = await page.evaluate(m => [self[m], window.quarn.firstFrameAt], mark.slice(5));
      times[`${probe} ${visit}`] = at;
      times[`first frame ${visit}`] = firstFrame;
      if (probe === 'tap') {
        await s.run(page, 'wait 1');
        if (s.findNode(await s.scene(page), 'play')) throw new Error('the tap taken did not start the first lesson');
      }
      if (visit === 'cold') {
        // The next visit finds what a player's second visit finds: the service worker installed.
        await page.waitForFunction('window.quarn.musicLoaded && navigator.serviceWorker.controller', {timeout: 60000});
        await page.evaluate(() => navigator.serviceWorker.ready);
      }
    }
    await context.close();
  }
  return times;
}

function percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))];
}

// Frames are timed in rounds, the page's and the native program's taking turns, so that both see
// the same load of a shared machine. The figures are the best of the rounds, and their medians: on
// a busy machine a frame takes up to twice as long as on a quiet core, for both sides alike.
const ROUNDS = 9;
const WARM_UP = 300;

// One batch in a fresh page (no save) at the state the lines reach, after WARM_UP frames (the
// program's hot code is compiled again, optimised, in the background): BATCH scripted frames timed as
// one, in wall-clock time (performance.now has 0.1 ms steps in headless Chromium) and in the CPU
// time of the page's main thread, where the program runs (the machine is shared: CPU time leaves
// out the waits for other processes). `shown`: as the page runs them, the picture put on the
// canvas included; else with the page's show left out, which is what a native headless frame does
// (the engine's whole frame, the canvas kept but not shown). `samples` single frames follow, for
// the slow ones (p95).
async function pageBatch(browser, base, lines, shown, samples) {
  // A context of its own: the save of the batch before must not be there.
  const context = await browser.createBrowserContext();
  const page = await s.openPage(context);
  try {
    await page.goto(base + '?no-sw&lang=en');
    await s.waitStarted(page);
    await s.run(page, lines.concat([`frames ${WARM_UP}`]).join('\n'));
    const cdp = await page.createCDPSession();
    await cdp.send('Performance.enable', {timeDomain: 'threadTicks'});
    const cpu = async () => (await cdp.send('Performance.getMetrics')).metrics.find(m => m.name === 'ThreadTime').value;
    const before = await cpu();
    const wall = await page.evaluate((frames, withShow) => {
      const show = Module.quarnShow;
      if (!withShow) Module.quarnShow = null;
      try {
        const start = performance.now();
        window.quarn.run(`frames ${frames}`);
        return (performance.now() - start) / frames;
      } finally {
        Module.quarnShow = show;
      }
    }, BATCH, shown);
    const cpuTime = (await cpu() - before) * 1000 / BATCH;
    // The show alone: the page's own function, given the last frame's picture again BATCH times.
    const showAlone = !shown ? 0 : await page.evaluate(frames => {
      const show = Module.quarnShow;
      let last = null;
      Module.quarnShow = (...args) => { last = args; show(...args); };
      try { window.quarn.run('frames 1'); } finally { Module.quarnShow = show; }
      const start = performance.now();
      for (let i = 0; i < frames; i++) show(...last);
      return (performance.now() - start) / frames;
    }, BATCH);
    const times = await page.evaluate(count => {
      const out = [];
      for (let i = 0; i < count; i++) {
        const start = performance.now();
        window.quarn.run('frames 1');
        out.push(performance.now() - start);
      }
      return out;
    }, samples);
    return {wall, cpu: cpuTime, times, showAlone};
  } finally {
    await context.close();
  }
}

// One native round: the same state and warm-up, then BATCH frames more; the difference of the two runs' times
// over BATCH (start-up and exit cancel out), in wall-clock time and in the process's CPU time
// (user and system, as the shell's `times` reports a child's, in milliseconds).
function nativeRound(lines, dir) {
  lines = lines.concat([`frames ${WARM_UP}`]);
  const time = script => {
    fs.rmSync(path.join(dir, 'save'), {recursive: true, force: true});
    fs.writeFileSync(path.join(dir, 'script.txt'), script);
    const args = ['--data', path.join(s.BUILD, 'data'), '--save-dir', path.join(dir, 'save'), '--lang', 'en',
                  '--script', 'script.txt'];
    const start = process.hrtime.bigint();
    const out = execFileSync('bash', ['-c', '"$@" >/dev/null 2>&1; times', 'measure', path.join(s.BUILD, 'bin/quarn'), ...args],
                             {cwd: dir, timeout: 300000}).toString();
    const wall = Number(process.hrtime.bigint() - start) / 1e6;
    // `times`: the shell's own user and system times, then its children's.
    const [user, system] = out.trim().split('\n')[1].split(/\s+/).map(t => {
      const [, m, sec] = /(\d+)m([\d.]+)s/.exec(t);
      return Number(m) * 60000 + Number(sec) * 1000;
    });
    return {wall, cpu: user + system};
  };
  const base = lines.join('\n') + '\n';
  return {long: time(base + `frames ${BATCH}\n`), short: time(base)};
}

const median = values => percentile(values, 0.5);
const best = values => Math.min(...values);

// A screen's frames in the page and natively, in ROUNDS turns.
async function screenFrames(browser, base, lines) {
  const dir = s.tempDir('measure');
  const rounds = [];
  try {
    for (let round = 0; round < ROUNDS; round++) {
      const engine = await pageBatch(browser, base, lines, false, 0);
      const shown = await pageBatch(browser, base, lines, true, round === 0 ? SAMPLES : 0);
      rounds.push({engine, shown, native: nativeRound(lines, dir), times: shown.times});
    }
  } finally {
    fs.rmSync(dir, {recursive: true, force: true});
  }
  // Each side's median and best; the native ones from the medians and the bests of its runs.
  const figure = values => ({median: median(values), best: best(values)});
  const native = clock => {
    const runs = key => rounds.map(round => round.native[key][clock]);
    const long = figure(runs('long')), short = figure(runs('short'));
    return {median: (long.median - short.median) / BATCH, best: (long.best - short.best) / BATCH};
  };
  const side = (key, clock) => figure(rounds.map(round => round[key][clock]));
  const clock = name => ({shown: side('shown', name), engine: side('engine', name), native: native(name)});
  return {p95: percentile(rounds[0].times, 0.95), wall: clock('wall'), cpu: clock('cpu'),
          show: figure(rounds.map(round => round.shown.showAlone))};
}

// Chromium's "slow 4G" preset: 1.6 Mbit/s down, 750 kbit/s up, 150 ms round trips.
const SLOW_PHONE = {latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8};

// The frames of every screen, printed as docs/PERFORMANCE.md has them.
async function measureFrames(env) {
  const results = [];
  for (const {name, lines} of SCREENS) results.push({name, ...await screenFrames(env.browser, env.base, lines)});
  return results;
}

function printFrames(results) {
  const ms = f => `${f.best.toFixed(3)} (${f.median.toFixed(3)})`;
  const ratio = (page, native) => `${(page.best / native.best).toFixed(2)} (${(page.median / native.median).toFixed(2)})`;
  for (const clock of ['cpu', 'wall']) {
    console.log(`\nframes, ${clock === 'cpu' ? 'CPU time' : 'wall-clock time'}, ms: best of ${ROUNDS} rounds of ${BATCH} frames (median)`);
    console.log('\n| screen | native | page, engine | page, whole frame | engine / native | whole / native |');
    console.log('|---|---|---|---|---|---|');
    for (const r of results) {
      const f = r[clock];
      console.log(`| ${r.name} | ${ms(f.native)} | ${ms(f.engine)} | ${ms(f.shown)} | ` +
                  `${ratio(f.engine, f.native)} | ${ratio(f.shown, f.native)} |`);
    }
  }
  console.log('\nthe show alone (putting a frame on the canvas), wall-clock: ' +
              results.map(r => `${r.name} ${ms(r.show)} ms`).join(', '));
  console.log('slowest frames in the page (p95 of single frames, wall-clock, 0.1 ms steps): ' +
              results.map(r => `${r.name} ${r.p95.toFixed(2)} ms`).join(', '));
}

// `node measure.js frames` measures the frames alone.
async function main() {
  if (process.argv[2] === 'frames') {
    const env = await s.start();
    try { printFrames(await measureFrames(env)); } finally { await env.stop(); }
    return;
  }
  const {rows, raw, sent, music} = sizes();
  const quarn = fs.statSync(path.join(s.BUILD, 'bin/quarn')).size;
  const stripped = path.join(s.tempDir('strip'), 'quarn');
  execFileSync('strip', ['-o', stripped, path.join(s.BUILD, 'bin/quarn')]);
  const menu = restingMenu();

  const env = await s.start();
  const plain = await timeToMenu(env.browser, env.base, menu, null);
  const slow = await timeToMenu(env.browser, env.base, menu, SLOW_PHONE);
  const results = await measureFrames(env);
  await env.stop();

  console.log('| file | size | sent (brotli) |\n|---|---|---|');
  rows.forEach(row => console.log(row));
  console.log(`| **first visit, before the music** | ${kib(raw)} | **${kib(sent)}** |`);
  console.log(`\nthe music, fetched once the menu is up: ${kib(music)}`);
  console.log(`native: bin/quarn ${kib(quarn)} (stripped ${kib(fs.statSync(stripped).size)})`);
  console.log('\n| network | visit | first frame | menu takes a tap | menu at rest |\n|---|---|---|---|---|');
  for (const [name, times] of [['loopback', plain], ['slow phone network (1.6 Mbit/s, 150 ms)', slow]]) {
    for (const visit of ['cold', 'warm']) {
      console.log(`| ${name} | ${visit} | ${Math.round(times[`first frame ${visit}`])} ms | ` +
                  `${Math.round(times[`tap ${visit}`])} ms | ${Math.round(times[`rest ${visit}`])} ms |`);
    }
  }
  printFrames(results);
}

module.exports = {SCREENS};

if (require.main === module) main().catch(error => { console.error(error); process.exit(1); });
