// Figures of the web build beside the native one (docs/PERFORMANCE.md): the bytes sent compressed,
// the time to an interactive main menu in headless Chromium, and frame times of the main menu, a
// level and the win screen, in the page and natively. `node measure.js` after make web.
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const {execFileSync} = require('child_process');
const s = require('./support.js');

const PAGE_FILES = ['index.html', 'quarn-page.js', 'quarn.js', 'quarn.wasm', 'quarn.data', 'manifest.webmanifest',
                    'sw.js', 'icon-192.png', 'icon-512.png'];
const LESSONS = fs.readFileSync(path.join(__dirname, 'lessons.txt'), 'utf8').split('\n')
  .map(line => line.trim()).filter(line => line && !line.startsWith('#'));
const TO_LEVEL = LESSONS.slice(0, LESSONS.indexOf('tap 84 130') + 2);        // menu, play, into lesson 1
const TO_WIN = LESSONS.slice(0, LESSONS.indexOf('tap 55 127') + 1).concat(['wait 3']); // lesson 1 won
const SAMPLES = 300;

function kib(bytes) { return (bytes / 1024).toFixed(0) + ' KiB'; }

function sizes() {
  let raw = 0, gzip = 0;
  const rows = PAGE_FILES.map(name => {
    const bytes = fs.readFileSync(path.join(s.WEB_BUILD, name));
    const packed = zlib.gzipSync(bytes, {level: 9}).length;
    raw += bytes.length;
    gzip += packed;
    return `| ${name} | ${kib(bytes.length)} | ${kib(packed)} |`;
  });
  return {rows, raw, gzip};
}

function percentile(values, p) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))];
}

// Frame times in the page: SAMPLES single frames at the state the lines reach, each timed alone.
async function pageFrames(page, lines) {
  await s.run(page, lines.join('\n'));
  return page.evaluate(count => {
    const times = [];
    for (let i = 0; i < count; i++) {
      const start = performance.now();
      window.quarn.run('frames 1');
      times.push(performance.now() - start);
    }
    return times;
  }, SAMPLES);
}

// Native headless: the same state, then SAMPLES frames more; the difference of the two runs' times.
function nativeFrames(lines) {
  const dir = s.tempDir('measure');
  const time = script => {
    fs.rmSync(path.join(dir, 'save'), {recursive: true, force: true});
    const start = process.hrtime.bigint();
    s.runNative(script, dir);
    return Number(process.hrtime.bigint() - start) / 1e6;
  };
  const base = lines.join('\n') + '\n';
  const best = script => Math.min(time(script), time(script), time(script));
  const perFrame = (best(base + `frames ${SAMPLES}\n`) - best(base)) / SAMPLES;
  fs.rmSync(dir, {recursive: true, force: true});
  return perFrame;
}

async function main() {
  const {rows, raw, gzip} = sizes();
  const quarn = fs.statSync(path.join(s.BUILD, 'bin/quarn')).size;
  const stripped = path.join(s.tempDir('strip'), 'quarn');
  execFileSync('strip', ['-o', stripped, path.join(s.BUILD, 'bin/quarn')]);
  const dataTar = execFileSync('sh', ['-c', `tar -C '${s.BUILD}' -czf - data | wc -c`]).toString().trim();

  const env = await s.start();
  const page = await s.openPage(env.browser);
  const t0 = Date.now();
  await page.goto(env.base + '?no-sw&lang=en');
  await s.waitStarted(page);
  const started = Date.now() - t0;
  // Interactive: the play button shown where the script taps it (the menu has slid in).
  let interactive = 0;
  for (;;) {
    const play = s.findNode(await s.scene(page), 'play');
    if (play && play.box && play.box[2] > 0 && Math.abs(play.box[0] + play.box[2] / 2 - 84.5) < 0.5) {
      interactive = Date.now() - t0;
      break;
    }
    if (Date.now() - t0 > 30000) throw new Error('no main menu');
    await new Promise(r => setTimeout(r, 20));
  }
  await page.close();

  const results = [];
  for (const [name, lines] of [['main menu', ['wait 3']], ['a level (first lesson)', TO_LEVEL], ['win screen', TO_WIN]]) {
    const fresh = await s.openPage(env.browser);
    await fresh.goto(env.base + '?no-sw&lang=en');
    await s.waitStarted(fresh);
    const times = await pageFrames(fresh, lines);
    await fresh.close();
    results.push({name, median: percentile(times, 0.5), p95: percentile(times, 0.95), max: Math.max(...times),
                  native: nativeFrames(lines)});
  }
  await env.stop();

  console.log('| file | size | gzip -9 |\n|---|---|---|');
  rows.forEach(row => console.log(row));
  console.log(`| **page, all** | ${kib(raw)} | **${kib(gzip)}** |`);
  console.log(`\nnative: bin/quarn ${kib(quarn)} (stripped ${kib(fs.statSync(stripped).size)}), data tar.gz ${kib(Number(dataTar))}`);
  console.log(`\nruntime started after ${started} ms; interactive main menu after ${interactive} ms`);
  console.log('\n| screen | page median | page p95 | page max | native headless mean |\n|---|---|---|---|---|');
  for (const r of results) {
    console.log(`| ${r.name} | ${r.median.toFixed(2)} ms | ${r.p95.toFixed(2)} ms | ${r.max.toFixed(2)} ms | ` +
                `${r.native.toFixed(2)} ms |`);
  }
}

main().catch(error => { console.error(error); process.exit(1); });
