// How the page reaches a player (make test-web): a new build replacing the old one whole, the
// loading bar, the error screen and its Retry, keys in a page embedded in a frame, the game paused
// while the page is hidden, and the save kept once storage is persistent.
'use strict';
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const {test} = require('node:test');
const {release} = require('../../scripts/web-release.js');
const s = require('./support.js');

const LESSONS = fs.readFileSync(path.join(__dirname, 'lessons.txt'), 'utf8').split('\n')
  .map(line => line.trim()).filter(line => line && !line.startsWith('#'));
const FIRST_WIN = LESSONS.slice(0, LESSONS.indexOf('tap 55 127') + 1);

// The hashed files the page loaded, by name (performance entries of this document).
async function loadedFiles(page) {
  return page.evaluate(() => performance.getEntriesByType('resource').map(entry => new URL(entry.name).pathname)
    .filter(name => /\.[0-9a-f]{8,}\./.test(name)).map(name => name.slice(1)));
}

// The next build: the same program, a page script that says it is the next one.
function nextBuild(dir) {
  const page = path.join(dir, 'page-src');
  fs.cpSync(path.join(s.ROOT, 'platform/web/page'), page, {recursive: true});
  fs.appendFileSync(path.join(page, 'quarn-page.js'), "\nwindow.quarnNextBuild = true;\n");
  const link = path.join(s.WEB_BUILD, 'link');
  return release({from: link, page, icons: link, music: path.join(s.BUILD, 'data/sounds/music.ogg'),
                  out: path.join(dir, 'site'), quality: 4});
}

test('a new build reaches the player on the second load, whole', async () => {
  const dir = s.tempDir('update');
  const next = nextBuild(dir);
  const env = await s.start();
  try {
    const page = await s.openPage(env.browser);
    await page.goto(env.base + '?lang=en');
    await s.waitStarted(page);
    await page.waitForFunction('navigator.serviceWorker.controller !== null', {timeout: 30000});
    const first = await page.evaluate(() => self.quarnFiles.names);
    // The game server's API and the configuration pass the service worker by: never cached.
    const kept = await page.evaluate(async () => {
      await Promise.all(['v1/daily?day=1', 'kelvaro/qrn/config?_ID_ADS=0'].map(url => fetch(url).catch(() => null)));
      const keys = [];
      for (const name of await caches.keys()) keys.push(...(await (await caches.open(name)).keys()).map(r => r.url));
      return keys;
    });
    assert.ok(kept.length > 0 && kept.every(url => !/\/v1\/|config/.test(url)), kept.join(' '));

    env.server.setRoot(path.join(dir, 'site'));
    // The first load after the deploy starts from the cache, all of the old build; the browser
    // finds the new service worker meanwhile, which installs the new build and drops the old one.
    await page.reload();
    await s.waitStarted(page);
    assert.equal(await page.evaluate(() => window.quarnNextBuild), undefined);
    for (const name of await loadedFiles(page)) assert.ok(Object.values(first).includes(name), name);
    await page.waitForFunction(id => caches.keys().then(keys => keys.join() === 'quarn-' + id)
      .then(done => done && navigator.serviceWorker.controller !== null), {timeout: 30000}, next.build);

    await page.reload();
    await s.waitStarted(page);
    assert.equal(await page.evaluate(() => window.quarnNextBuild), true, 'the second load is the new build');
    const loaded = await loadedFiles(page);
    assert.ok(loaded.includes(next.names['quarn.wasm']), loaded.join());
    for (const name of loaded) assert.ok(Object.values(next.names).includes(name), `${name} is not of the new build`);
    await s.run(page, 'wait 3');
    assert.ok(s.findNode(await s.scene(page), 'play'), 'the main menu');
  } finally {
    await env.stop();
    fs.rmSync(dir, {recursive: true, force: true});
  }
});

// Chromium's slow phone network; the bar's widths as the page sets them.
test('the loading bar moves on a slow network; the canvas shows only with its first frame', async () => {
  const env = await s.start();
  try {
    const page = await s.openPage(env.browser, {width: 360, height: 740, isMobile: true, hasTouch: true});
    await page.evaluateOnNewDocument(() => {
      self.quarnBar = [];
      new MutationObserver(() => {
        const fill = document.getElementById('fill');
        if (fill) self.quarnBar.push(parseFloat(fill.style.width) || 0);
      }).observe(document, {attributes: true, subtree: true, attributeFilter: ['style']});
    });
    const cdp = await page.createCDPSession();
    await cdp.send('Network.emulateNetworkConditions',
                   {offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8});
    await page.goto(env.base + '?no-sw&lang=en');
    await page.waitForFunction(() => self.quarnBar.some(width => width > 0));
    const hiddenWhileLoading = await page.evaluate(() => !window.quarn.framesShown &&
      getComputedStyle(document.getElementById('screen')).visibility === 'hidden');
    assert.ok(hiddenWhileLoading, 'the canvas is hidden while loading');
    await s.waitStarted(page);
    await page.waitForFunction(() => window.quarn.framesShown > 0);
    const widths = await page.evaluate(() => self.quarnBar);
    const between = new Set(widths.filter(width => width > 0 && width < 100));
    assert.ok(between.size >= 5, `bar widths: ${widths.join(' ')}`);
    for (let i = 1; i < widths.length; i++) assert.ok(widths[i] >= widths[i - 1], `bar went back: ${widths.join(' ')}`);
    assert.equal(widths[widths.length - 1], 100);
    const shown = await page.evaluate(() => ({
      canvas: getComputedStyle(document.getElementById('screen')).visibility,
      loading: document.getElementById('loading').hidden}));
    assert.deepEqual(shown, {canvas: 'visible', loading: true});
  } finally {
    await env.stop();
  }
});

test('a failed download shows the error screen in the player\'s language, and Retry recovers', async () => {
  const env = await s.start();
  try {
    for (const [lang, retry] of [['en', 'Retry'], ['fr', 'Réessayer']]) {
      // A context of its own: an empty HTTP cache, as at a first visit.
      const context = await env.browser.createBrowserContext();
      const page = await s.openPage(context);
      env.server.fail(/^\/quarn\.[0-9a-f]+\.data$/);
      await page.goto(env.base + `?no-sw&lang=${lang}`);
      await page.waitForFunction(() => !document.getElementById('retry').hidden, {timeout: 30000});
      const shown = await page.evaluate(() => ({
        note: document.getElementById('note').textContent, retry: document.getElementById('retry').textContent,
        focused: document.activeElement.id, lang: document.documentElement.lang}));
      assert.equal(shown.retry, retry);
      assert.equal(shown.focused, 'retry');
      assert.equal(shown.lang, lang);
      assert.match(shown.note, lang === 'en' ? /could not be downloaded/ : /n’a pas pu être téléchargé/);
      assert.equal(await page.evaluate(() => window.quarn.started), false);
      env.server.fail(null);
      await Promise.all([page.waitForNavigation(), page.click('#retry')]);
      await s.waitStarted(page);
      await s.run(page, 'wait 3');
      assert.ok(s.findNode(await s.scene(page), 'play'), 'the main menu after Retry');
      await context.close();
    }
  } finally {
    await env.stop();
  }
});

test('a browser without WebAssembly gets the error screen, not a blank page', async () => {
  const env = await s.start();
  try {
    const page = await s.openPage(env.browser);
    await page.evaluateOnNewDocument(() => { delete self.WebAssembly; });
    await page.goto(env.base + '?no-sw&lang=en');
    await page.waitForFunction(() => !document.getElementById('retry').hidden, {timeout: 10000});
    assert.match(await page.evaluate(() => document.getElementById('note').textContent), /no WebAssembly/);
    assert.equal(await page.evaluate(() => performance.getEntriesByType('resource')
      .filter(entry => /\.(wasm|data)$/.test(entry.name)).length), 0, 'nothing downloaded for nothing');
  } finally {
    await env.stop();
  }
});

test('without JavaScript the page says what it needs, and nothing else', async () => {
  const env = await s.start();
  try {
    const page = await s.openPage(env.browser);
    await page.setJavaScriptEnabled(false);
    await page.goto(env.base);
    const shown = await page.evaluate(() => document.body.innerText);
    assert.match(shown, /Quarn needs JavaScript/);
    assert.doesNotMatch(shown, /Loading/);
  } finally {
    await env.stop();
  }
});

// A program that cannot start (here its script is not the program) ends on the error screen.
test('a program that fails to start shows the error screen', async () => {
  const env = await s.start();
  try {
    const page = await s.openPage(env.browser);
    await page.setRequestInterception(true);
    page.on('request', request => {
      if (/\/quarn\.[0-9a-f]+\.js$/.test(new URL(request.url()).pathname)) {
        request.respond({status: 200, contentType: 'text/javascript', body: 'throw new Error("broken build");'});
      } else {
        request.continue();
      }
    });
    await page.goto(env.base + '?no-sw&lang=en');
    await page.waitForFunction(() => !document.getElementById('retry').hidden, {timeout: 30000});
    assert.match(await page.evaluate(() => document.getElementById('note').textContent), /stopped unexpectedly/);
  } finally {
    await env.stop();
  }
});

// As a game portal embeds it: a click into the frame gives the game the keyboard.
test('keys reach the game in a page embedded in a frame', async () => {
  const frameHtml = '<!doctype html><title>portal</title><body style="margin:0">' +
    '<iframe src="/?no-sw&lang=en" style="border:0;position:absolute;left:0;top:0" width="400" height="800">' +
    '</iframe></body>';
  const env = await s.start({'/portal.html': frameHtml});
  try {
    const page = await s.openPage(env.browser, {width: 400, height: 800});
    await page.goto(env.base + 'portal.html');
    const handle = await page.waitForSelector('iframe');
    const frame = await handle.contentFrame();
    await frame.waitForFunction('window.quarn && window.quarn.started', {timeout: 60000});
    await s.run(frame, 'wait 3');
    const settings = 'popup main (igm)';
    const point = await s.pagePoint(frame, 120, 8);
    await page.mouse.click(point.x, point.y);
    await s.run(frame, 'wait 1');
    assert.ok(s.findNode(await s.scene(frame), settings), 'the click opens the settings');
    await page.keyboard.press('Escape');
    await s.run(frame, 'wait 1');
    assert.ok(!s.findNode(await s.scene(frame), settings), 'Escape in the frame closes the settings');
  } finally {
    await env.stop();
  }
});

// A phone held sideways: a double tap beside the canvas asks for full screen; one on the canvas is the
// game's two taps and nothing else.
test('a double tap beside the canvas goes full screen, one on the canvas does not', async () => {
  const env = await s.start();
  try {
    const page = await s.openPage(env.browser, {width: 740, height: 360, isMobile: true, hasTouch: true});
    await page.goto(env.base + '?no-sw&lang=en');
    await s.waitStarted(page);
    await s.run(page, 'wait 2');
    const onCanvas = await s.pagePoint(page, 10, 96);
    await page.touchscreen.tap(onCanvas.x, onCanvas.y);
    await page.touchscreen.tap(onCanvas.x + 2, onCanvas.y);
    await s.run(page, 'wait 0.5');
    assert.equal(await page.evaluate(() => document.fullscreenElement), null, 'a double tap on the canvas');
    const left = onCanvas.rect.left / 2;
    await page.touchscreen.tap(left, 180);
    await page.touchscreen.tap(left + 2, 182);
    await page.waitForFunction(() => document.fullscreenElement === document.documentElement, {timeout: 5000});
    assert.ok(s.findNode(await s.scene(page), 'play'), 'still on the main menu');
  } finally {
    await env.stop();
  }
});

// The browser's hidden page, as a minimised window: no frame runs and the music pauses until it shows.
test('the game pauses while the page is hidden and goes on when it shows', async () => {
  const env = await s.start();
  try {
    const page = await s.openPage(env.browser);
    await page.goto(env.base + '?no-sw&lang=en');
    await s.waitStarted(page);
    await page.waitForFunction(() => window.quarn.framesShown > 10);
    const setHidden = hidden => page.evaluate(flag => {
      Object.defineProperty(document, 'visibilityState', {configurable: true, get: () => (flag ? 'hidden' : 'visible')});
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await setHidden(true);
    await new Promise(resolve => setTimeout(resolve, 100));
    const before = await page.evaluate(() => window.quarn.framesShown);
    await new Promise(resolve => setTimeout(resolve, 600));
    assert.equal(await page.evaluate(() => window.quarn.framesShown), before, 'frames ran while hidden');
    await setHidden(false);
    await page.waitForFunction(count => window.quarn.framesShown > count + 5, {timeout: 5000}, before);
  } finally {
    await env.stop();
  }
});

test('with persistent storage granted the save of a won lesson survives the tab', async () => {
  const env = await s.start();
  const dir = s.tempDir('persist');
  try {
    await env.browser.defaultBrowserContext().overridePermissions(env.base.slice(0, -1), ['persistent-storage']);
    const page = await s.openPage(env.browser);
    await page.goto(env.base + '?no-sw&lang=en');
    await s.waitStarted(page);
    await page.waitForFunction(() => window.quarn.persisted === true, {timeout: 10000});
    assert.equal(await page.evaluate(() => navigator.storage.persisted()), true);
    await s.run(page, FIRST_WIN.join('\n') + '\nwait 3');
    await page.evaluate(() => window.quarn.stored());
    await page.close();

    const again = await s.openPage(env.browser);
    await again.goto(env.base + '?no-sw&lang=en');
    await s.waitStarted(again);
    const record = s.saveRecord(await again.evaluate(() => window.quarn.readFile('/save/qrn.sav')), dir);
    assert.equal(record.game_play_data.PackSaves[0].Completed[0], true, JSON.stringify(record.game_play_data));
  } finally {
    await env.stop();
    fs.rmSync(dir, {recursive: true, force: true});
  }
});

// The music is no part of the first download: it is fetched once the menu shows, and plays from the
// first key or touch (the sound opens then, never during the start).
test('the music arrives after the menu is up and starts playing at the first key', async () => {
  const env = await s.start();
  try {
    const page = await s.openPage(env.browser);
    await page.goto(env.base + '?no-sw&lang=en');
    await s.waitStarted(page);
    await page.waitForFunction(() => window.quarn.musicLoaded, {timeout: 30000});
    const music = await page.evaluate(() => {
      const name = self.quarnFiles.names['music.ogg'];
      const entry = performance.getEntriesByType('resource').find(e => e.name.endsWith('/' + name));
      return {requested: entry ? entry.startTime : -1, firstFrame: window.quarn.firstFrameAt,
              size: Module.FS.stat('/data/sounds/music.ogg').size, expected: self.quarnFiles.sizes['music.ogg']};
    });
    assert.ok(music.requested >= music.firstFrame, JSON.stringify(music));
    assert.equal(music.size, music.expected);
    assert.equal(await page.evaluate(() => window.quarn.audio().state), 'none', 'no sound before a key or touch');
    await page.keyboard.press('Shift');
    await page.waitForFunction(() => [...Module.quarnAudio.playing.values()]
      .some(sound => sound.path === '/data/sounds/music.ogg' && sound.source && !sound.waiting), {timeout: 10000});
  } finally {
    await env.stop();
  }
});
