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

// The lines of the first lesson: from the start up to the tap that wins it.
function firstLesson() {
  const lines = LESSONS.split('\n').map(line => line.trim()).filter(line => line && !line.startsWith('#'));
  return lines.slice(0, lines.indexOf('tap 55 127') + 1);
}

// Plays script lines in the live page: taps as real pointer events at the page point of the canvas
// pixel (mouse clicks, or touches on a touch screen), time as script frames.
async function playWithPointer(page, lines, touch) {
  for (const line of lines) {
    const [command, x, y] = line.split(/\s+/);
    if (command !== 'tap') {
      await s.run(page, line);
      continue;
    }
    const point = await s.pagePoint(page, Number(x), Number(y));
    if (touch) await page.touchscreen.tap(point.x, point.y);
    else await page.mouse.click(point.x, point.y);
    // The events reach the game between frames: one frame takes them in, as the script's tap does.
    await s.run(page, 'frames 1');
  }
}

async function readSave(page, dir) {
  const bytes = await page.evaluate(() => window.quarn.readFile('/save/qrn.sav'));
  return s.saveRecord(bytes, dir);
}

// The strand reads like the target; with `popup`, the win popup is up too.
function assertFirstLessonWon(tree, popup, log) {
  const player = s.findNode(tree, 'player_dna'), target = s.findNode(tree, 'target_dna');
  assert.ok(player && target, log);
  assert.equal(s.shownTexts(player), 'GACTA');
  assert.equal(s.shownTexts(player), s.shownTexts(target));
  if (popup) assert.ok(s.findNode(tree, 'eol_add_node'), 'no win popup');
}

// Real pointer events land where the script's taps land: the first lesson played by mouse clicks
// at the script's canvas pixels ends won. The tab is closed right after the win, without waiting for
// anything: a new tab finds the lesson done, and so does a reload.
test('mouse clicks play the first lesson; closing the tab right after the win keeps it; a reload too', async () => {
  const env = await s.start();
  const dir = s.tempDir('mouse');
  try {
    const page = await s.openPage(env.browser);
    await page.goto(env.base + '?no-sw&lang=en');
    await s.waitStarted(page);
    await playWithPointer(page, firstLesson(), false);
    // The winning letter arrives (0.35 s) and the level is won and saved; the tab closes at once.
    await s.run(page, 'wait 0.4');
    assertFirstLessonWon(await s.scene(page), false, page.quarnLog.join('\n'));
    await page.close();

    const again = await s.openPage(env.browser);
    await again.goto(env.base + '?no-sw&lang=en');
    await s.waitStarted(again);
    let record = await readSave(again, dir);
    assert.equal(record.game_play_data.PackSaves[0].Completed[0], true, JSON.stringify(record));
    assert.equal(record.game_play_data.PackSaves[0].Completed[1], false);

    // This run counts itself once its save is loaded; the reload puts it away like a quit.
    await s.run(again, 'wait 1');
    await again.reload();
    await s.waitStarted(again);
    record = await readSave(again, dir);
    assert.equal(record.game_play_data.PackSaves[0].Completed[0], true);
    assert.ok(record.NbRuns >= 2, `runs: ${record.NbRuns}`);
  } finally {
    await env.stop();
    fs.rmSync(dir, {recursive: true, force: true});
  }
});

// A phone: touches in a phone-sized viewport at three device pixels per CSS pixel. The canvas sits
// at a whole factor, centred, and the first lesson played by touch ends won; the win is stored.
test('touches in a phone-sized viewport play the first lesson on a sharp, centred canvas', async () => {
  const env = await s.start();
  try {
    const page = await s.openPage(env.browser,
                                  {width: 360, height: 740, deviceScaleFactor: 3, isMobile: true, hasTouch: true});
    await page.goto(env.base + '?no-sw&lang=en');
    await s.waitStarted(page);
    await s.run(page, 'wait 3');
    const {rect} = await s.pagePoint(page, 0, 0);
    // Layout rounds to 1/64 CSS pixel: the device pixels are whole within that.
    const devicePixels = Math.round(rect.width * 3);
    assert.ok(Math.abs(rect.width * 3 - devicePixels) < 0.05, `canvas ${rect.width} CSS px wide`);
    assert.equal(devicePixels % s.CANVAS.width, 0, `canvas ${rect.width} CSS px wide`);
    assert.equal(Math.round(rect.height * 3), devicePixels / s.CANVAS.width * s.CANVAS.height);
    const factor = devicePixels / s.CANVAS.width;
    assert.equal(factor, Math.floor(Math.min(360 * 3 / 128, 740 * 3 / 192)), 'the largest whole factor');
    assert.ok(Math.abs(rect.left + rect.width / 2 - 180) <= 1 / 3, 'centred across');
    const style = await page.evaluate(() => getComputedStyle(document.getElementById('screen')).imageRendering);
    assert.equal(style, 'pixelated');

    await playWithPointer(page, firstLesson(), true);
    // The win popup opens a little over 2 s after the win.
    await s.run(page, 'wait 3');
    assertFirstLessonWon(await s.scene(page), true, page.quarnLog.join('\n'));
    await page.evaluate(() => window.quarn.stored());
    assert.equal(await page.evaluate(() => window.quarn.saveFailures()), 0);
  } finally {
    await env.stop();
  }
});

// After its first load the page plays with the server gone: the service worker answers.
test('the page starts with no network after its first load', async () => {
  const env = await s.start();
  try {
    const page = await s.openPage(env.browser);
    await page.goto(env.base + '?lang=en');
    await s.waitStarted(page);
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForFunction('navigator.serviceWorker.controller !== null', {timeout: 30000});
    await new Promise(resolve => { env.server.close(resolve); env.server.closeAllConnections(); });
    await page.setOfflineMode(true);

    await page.reload();
    await s.waitStarted(page);
    await s.run(page, 'wait 3');
    const menu = await s.scene(page);
    assert.ok(s.findNode(menu, 'play'), 'no main menu offline');
    // Nothing came from the network: the server is closed and the browser offline.
    const direct = await page.evaluate(url => fetch(url + self.quarnFiles.names['quarn-page.js'], {cache: 'no-store'})
      .then(() => 'answered', () => 'failed'), env.base);
    assert.equal(direct, 'answered', 'the service worker answers from its cache');
  } finally {
    await env.stop().catch(() => {});
  }
});

// The configuration server on another loopback port is read from the page with the browser's fetch:
// the server assigns a variant, and the page's save keeps what it sent.
test('the page reads the configuration server on 127.0.0.1', async () => {
  const dir = s.tempDir('config');
  const variants = path.join(dir, 'variants.json');
  fs.writeFileSync(variants, JSON.stringify({variants: {2: {INTERSTITIAL_ADS_PER_DAY: 6}}, assign: [2]}));
  const config = await s.startConfigServer(variants);
  const env = await s.start();
  try {
    const page = await s.openPage(env.browser);
    await page.goto(env.base + `?no-sw&lang=en&config-url=http://127.0.0.1:${config.port}`);
    await s.waitStarted(page);
    const assigned = '/kelvaro/qrn/config?_ID_ADS=0 -> 200 variant 2 (assigned)';
    for (let i = 0; i < 100 && !config.log().includes(assigned); i++) await new Promise(r => setTimeout(r, 100));
    assert.ok(config.log().includes(assigned), config.log());
    // Let the answer arrive and be merged, then put the page away, which saves.
    await new Promise(r => setTimeout(r, 500));
    await s.run(page, 'frames 5');
    await page.evaluate(() => Module._quarn_web_visibility(1));
    await page.evaluate(() => window.quarn.stored());
    const record = await readSave(page, dir);
    const params = Object.fromEntries((record.config.params || []).map(p => [p.key, p.value]));
    assert.equal(params._ID_ADS, 2, JSON.stringify(record.config));
    assert.equal(params.INTERSTITIAL_ADS_PER_DAY, 6);
  } finally {
    await env.stop();
    config.stop();
    fs.rmSync(dir, {recursive: true, force: true});
  }
});

// The keyboard and the browser's back navigation are the back key; a resized window re-centres the
// canvas at its new whole factor; the buttons' sounds play through Web Audio.
test('Escape and the browser back close a popup; resizing re-centres the canvas; taps sound; back on the menu quits', async () => {
  const env = await s.start();
  try {
    const page = await s.openPage(env.browser);
    await page.goto(env.base + '?no-sw&lang=en');
    await s.waitStarted(page);
    await s.run(page, 'wait 3');
    // Headless Chromium lets sound start without a gesture; a phone's browser holds it until the first
    // touch, which resumes the context. Either way the taps below must be heard.

    const settings = 'popup main (igm)';
    for (const close of [() => page.keyboard.press('Escape'), () => page.goBack()]) {
      const point = await s.pagePoint(page, 120, 8);
      await page.mouse.click(point.x, point.y);
      await s.run(page, 'wait 1');
      assert.ok(s.findNode(await s.scene(page), settings), 'the settings popup opens');
      await close();
      await s.run(page, 'wait 1');
      assert.ok(!s.findNode(await s.scene(page), settings), 'the back key closes the popup');
      assert.ok(s.findNode(await s.scene(page), 'play'), 'back on the main menu');
    }
    assert.equal(new URL(page.url()).pathname, '/', 'the back navigation stayed on the page');
    await page.waitForFunction(() => window.quarn.audio().state === 'running', {timeout: 5000});
    assert.ok((await page.evaluate(() => window.quarn.audio())).started > 0, 'the buttons sounded');

    for (const [width, height, factor] of [[800, 600, 3], [300, 1000, 2]]) {
      await page.setViewport({width, height});
      await s.run(page, 'frames 2');
      const {rect} = await s.pagePoint(page, 0, 0);
      assert.equal(rect.width, 128 * factor, `${width}x${height}`);
      assert.equal(rect.left, Math.floor((width - 128 * factor) / 2), `${width}x${height}`);
      assert.equal(rect.top, Math.floor((height - 192 * factor) / 2), `${width}x${height}`);
    }

    // The back key on the main menu closes the game, as on a phone; the page says so and a tap
    // starts it again.
    // Pressed until it closes: the native program, too, may take more than one press there.
    for (let presses = 0; presses < 3 && !(await page.evaluate(() => window.quarn.ended)); presses++) {
      await page.keyboard.press('Escape');
      await s.run(page, 'wait 1').catch(() => {}); // fails once the game has closed
    }
    assert.ok(await page.evaluate(() => window.quarn.ended), 'the back key does not close the game');
    assert.match(await page.evaluate(() => document.getElementById('note').textContent), /Tap to play again/);
    await Promise.all([page.waitForNavigation(), page.mouse.click(100, 100)]);
    await s.waitStarted(page);
  } finally {
    await env.stop();
  }
});

// The daily's Share in the page: the phone's share sheet where the browser has one, the clipboard
// where it has none. Both are stood in for before the page loads and record what they are given.
test('Share of a daily win goes to the share sheet, or to the clipboard without one', async () => {
  const DAY = '2026-12-28';
  const {script: keys, moves} = s.dailyKeys(DAY);
  const tapNamed = s.tapNamed;
  const env = await s.start();
  try {
    for (const sheet of [true, false]) {
      // A fresh profile each: no save of the run before.
      const context = await env.browser.createBrowserContext();
      const page = await s.openPage(context);
      await page.evaluateOnNewDocument(hasSheet => {
        window.standIn = {shared: [], copied: []};
        Object.defineProperty(navigator, 'share', {
          configurable: true,
          value: hasSheet ? data => { window.standIn.shared.push(data.text); return Promise.resolve(); } : undefined,
        });
        Object.defineProperty(navigator, 'clipboard', {
          configurable: true,
          value: {writeText: text => { window.standIn.copied.push(text); return Promise.resolve(); }},
        });
      }, sheet);
      await page.goto(env.base + `?no-sw&lang=en&date=${DAY}`);
      await s.waitStarted(page);
      // The lessons end in the fifth level: the pause popup's way back, then the main menu.
      await s.run(page, LESSONS);
      await tapNamed(page, 'menu');
      await tapNamed(page, 'backtomenu');
      await tapNamed(page, 'back');
      await tapNamed(page, 'daily');
      await s.run(page, keys + '\nwait 3');
      const won = await s.scene(page);
      const time = s.findNode(won, 'eol_add_node') && s.nodes(won).find(n => n.name === 'text' && /^\d+:\d\d$/.test(n.text));
      assert.ok(time, 'the win popup shows the time');
      await tapNamed(page, 'share');
      const standIn = await page.evaluate(() => window.standIn);
      const line = `Quarn daily ${DAY}: ${time.text}, ${moves.length} moves (par ${moves.length}), streak 1`;
      assert.deepEqual(sheet ? standIn.shared : standIn.copied, [line], page.quarnLog.join('\n'));
      assert.deepEqual(sheet ? standIn.copied : standIn.shared, []);
      assert.equal(await page.evaluate(() => window.quarn.shared), sheet ? 'share' : 'clipboard');
      await context.close();
    }
  } finally {
    await env.stop();
  }
});


// A game server on another loopback port, read with the browser's fetch: the sign-in posts its
// body, later requests carry the token, and a reload keeps the account (the save directory is in
// IndexedDB). The player made by the first load has no slot to read: its write only creates one.
// The reload, a known player, reads the slot first, and its write names the version read.
test('the page signs in to a game server, sends its token and versions, and keeps them across a reload', async () => {
  const http = require('http');
  const seen = [];
  const server = http.createServer((request, response) => {
    let body = '';
    request.on('data', chunk => { body += chunk; });
    request.on('end', () => {
      const cors = {'Access-Control-Allow-Origin': '*', 'Access-Control-Allow-Headers': '*',
        'Access-Control-Allow-Methods': 'GET, POST, PUT', 'Access-Control-Expose-Headers': 'ETag, X-Play-Time'};
      if (request.method === 'OPTIONS') { response.writeHead(204, cors); response.end(); return; }
      seen.push({method: request.method, url: request.url, body, auth: request.headers.authorization || '',
        match: request.headers['if-match'] || '', none: request.headers['if-none-match'] || ''});
      const json = (code, value, headers = {}) => {
        response.writeHead(code, Object.assign({'Content-Type': 'application/json'}, cors, headers));
        response.end(JSON.stringify(value));
      };
      if (request.url === '/v1/players') return json(201, {player: 'p1', token: 'token-of-the-page-0123456789', name: 'Brave Otter 7'});
      if (request.url === '/v1/me') return json(200, {player: 'p1', name: 'Brave Otter 7'});
      if (request.url === '/v1/me/saves/save' && request.method === 'GET') {
        response.writeHead(200, Object.assign({'Content-Type': 'application/octet-stream', ETag: '"5"', 'X-Play-Time': '1'}, cors));
        return response.end(Buffer.alloc(0));
      }
      if (request.url === '/v1/me/saves/save') return json(200, {version: 6}, {ETag: '"6"'});
      json(404, {error: 'no_route'});
    });
  });
  await new Promise(resolve => server.listen(0, '127.0.0.1', resolve));
  const url = `http://127.0.0.1:${server.address().port}`;
  const env = await s.start();
  try {
    const page = await s.openPage(env.browser);
    await page.goto(env.base + `?no-sw&lang=en&online-url=${url}`);
    await s.waitStarted(page);
    // Put away until a save goes out after the request `after`: the game writes the cloud slot
    // once its start has opened it.
    const putAway = async (after = null) => {
      const written = () => seen.slice(seen.indexOf(after) + 1).find(r => r.method === 'PUT');
      for (let i = 0; i < 50 && !written(); i++) {
        await page.evaluate(() => Module._quarn_web_visibility(1));
        await page.evaluate(() => Module._quarn_web_visibility(0));
        await new Promise(r => setTimeout(r, 200));
      }
      return written();
    };
    for (let i = 0; i < 100 && !seen.some(r => r.url === '/v1/players'); i++) await new Promise(r => setTimeout(r, 100));
    const signIn = seen.find(r => r.url === '/v1/players');
    assert.ok(signIn, JSON.stringify(seen));
    assert.equal(signIn.method, 'POST');
    // The new player's name is drawn in the page's language.
    assert.deepEqual(JSON.parse(signIn.body), {lang: 'en'});
    // Put away, the page saves, and the save creates the new player's slot.
    const created = await putAway();
    assert.ok(created, JSON.stringify(seen));
    assert.deepEqual([created.auth, created.none, created.match], ['Bearer token-of-the-page-0123456789', '*', '']);
    assert.ok(!seen.some(r => r.url === '/v1/me/saves/save' && r.method === 'GET'), 'no read: ' + JSON.stringify(seen));
    await page.evaluate(() => window.quarn.stored());

    seen.length = 0;
    await page.reload();
    await s.waitStarted(page);
    for (let i = 0; i < 100 && !seen.some(r => r.url === '/v1/me/saves/save'); i++) await new Promise(r => setTimeout(r, 100));
    assert.ok(!seen.some(r => r.url === '/v1/players'), 'no second player: ' + JSON.stringify(seen));
    const me = seen.find(r => r.url === '/v1/me');
    assert.ok(me, JSON.stringify(seen));
    assert.equal(me.auth, 'Bearer token-of-the-page-0123456789');
    const read = seen.find(r => r.url === '/v1/me/saves/save' && r.method === 'GET');
    assert.ok(read, JSON.stringify(seen));
    assert.equal(read.auth, 'Bearer token-of-the-page-0123456789');
    const write = await putAway(read);
    assert.ok(write, JSON.stringify(seen));
    assert.equal(write.match, '"5"', 'the version the read answered');
  } finally {
    await env.stop().catch(() => {});
    server.close();
  }
});

// The stored saves' own tests.
require('./saves.js');
