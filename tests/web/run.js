// The web build in Debian's headless Chromium (make test-web): the real page, served on a loopback
// port, driven over the DevTools protocol.
'use strict';
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const {test} = require('node:test');
const s = require('./support.js');

const LESSONS = fs.readFileSync(path.join(__dirname, 'lessons.txt'), 'utf8');

// The four lessons as the headless runner plays them, shot after every frame, in the page and
// natively: the same software renderer draws both, so every picture must be the same.
test('the four lessons in the page match the native headless run frame for frame', async () => {
  const {script, shots} = s.everyFrameShot(LESSONS);
  const dir = s.tempDir('lessons');
  s.runNative(script, dir);
  const env = await s.start({'/tests/lessons.txt': script});
  try {
    const page = await s.openPage(env.browser);
    await page.goto(env.base + '?no-sw&lang=en&script=/tests/lessons.txt');
    const result = await page.evaluate(() => window.quarn.scriptResult);
    assert.equal(result.code, 0, `${result.message}\n${page.quarnLog.join('\n')}`);
    const BATCH = 100;
    for (let first = 0; first < shots.length; first += BATCH) {
      const names = shots.slice(first, first + BATCH);
      const pictures = await page.evaluate(list => list.map(name => window.quarn.readFile('/' + name)), names);
      names.forEach((name, i) => {
        const web = s.decodePng(pictures[i]);
        const native = s.decodePng(fs.readFileSync(path.join(dir, name)));
        assert.equal(web.width, s.CANVAS.width);
        assert.ok(s.samePicture(web, native), `frame ${first + i} (${name}) differs from the native run`);
      });
    }
    // The run reached the end of the fourth lesson: its win popup's picture differs from the start.
    const last = s.decodePng(fs.readFileSync(path.join(dir, shots[shots.length - 1])));
    const firstShot = s.decodePng(fs.readFileSync(path.join(dir, shots[0])));
    assert.ok(!s.samePicture(last, firstShot));
  } finally {
    await env.stop();
    fs.rmSync(dir, {recursive: true, force: true});
  }
});
