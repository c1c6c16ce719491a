// The page against the real game server (make test-web): quarn-server --web serves the built page
// and its API on one origin, with its embedded store in a temporary directory and its clock on the
// day played. The page finds the server by the mark the server puts in it, signs in, wins the day,
// sees its rank on the board, and keeps its player across a reload through the service worker.
// From another origin, online-url= reaches the same API.
'use strict';
const assert = require('node:assert/strict');
const fs = require('fs');
const http = require('http');
const path = require('path');
const {test} = require('node:test');
const s = require('./support.js');

const DAY = '2026-12-26';
const LESSONS = fs.readFileSync(path.join(__dirname, 'lessons.txt'), 'utf8');

// The player the page signed in as, from its save directory; null before the sign-in.
function account(page) {
  return page.evaluate(() => {
    try {
      return JSON.parse(new TextDecoder().decode(new Uint8Array(window.quarn.readFile('/save/online/account.json'))));
    } catch (e) {
      return null;
    }
  });
}

function getJson(url, token) {
  return new Promise((resolve, reject) => {
    const headers = token ? {Authorization: 'Bearer ' + token} : {};
    http.get(url, {headers}, response => {
      let body = '';
      response.on('data', chunk => { body += chunk; });
      response.on('end', () => resolve({status: response.statusCode, body: body ? JSON.parse(body) : null}));
    }).on('error', reject);
  });
}

// The access log's lines "METHOD PATH -> STATUS" from `from` (a length of the log) on.
function requests(server, from = 0) {
  return server.log().slice(from).split('\n').map(line => / (GET|POST|PUT|DELETE|OPTIONS) (\S+) -> (\d+)/.exec(line))
    .filter(Boolean).map(([, method, target, status]) => ({method, path: target.split('?')[0], status: Number(status)}));
}

// The texts of the node of that name in the page's scene now, or null.
async function shownIn(page, name) {
  const node = s.findNode(await s.scene(page), name);
  if (!node) return null;
  return typeof node.text === 'string' ? node.text : s.shownTexts(node);
}

// A name as a row shows it: whole, or cut to its column with an ellipsis.
function showsName(label, name) {
  const cut = label.endsWith('...') ? label.slice(0, -3) : label;
  return cut.length > 0 && (label === name || (cut !== label && name.startsWith(cut)));
}

test('served by quarn-server the page signs in, wins the day, ranks on the board and keeps its player across a reload', async () => {
  const dir = s.tempDir('online');
  const server = await s.startGameServer(dir, DAY, s.WEB_BUILD);
  const {launch} = require('./browser.js');
  const browser = await launch();
  try {
    // The game's own arguments, from the page's address and its mark: online-url= wins, empty is none.
    for (const [query, online] of [['', server.url], ['online-url=', null], ['online-url=http://127.0.0.1:9', 'http://127.0.0.1:9']]) {
      const context = await browser.createBrowserContext();
      const probe = await context.newPage();
      // Only the page and its script: the arguments are made before the program comes.
      await probe.setRequestInterception(true);
      probe.on('request', request => (/\/(\?|quarn-page\.)/.test(request.url()) ? request.continue() : request.abort()));
      await probe.goto(server.url + `/?no-sw&${query}`);
      const args = await probe.waitForFunction(() => window.Module && window.Module.arguments).then(h => h.jsonValue());
      const at = args.indexOf('--online-url');
      assert.equal(at < 0 ? null : args[at + 1], online, query);
      await context.close();
    }

    const page = await s.openPage(browser);
    // With the service worker: what it caches and what it lets by is part of the test.
    await page.goto(server.url + `/?lang=en&date=${DAY}`);
    await s.waitStarted(page);

    // Sign-in: a player on the server, its name in the account menu.
    const me = await s.until(() => account(page), 'the sign-in');
    assert.ok(me.player && me.token && me.name, JSON.stringify(me));
    assert.ok(requests(server).some(r => r.method === 'POST' && r.path === '/v1/players' && r.status === 201));
    await s.until(() => requests(server).some(r => r.path.startsWith('/kelvaro/') && r.status === 200),
                  'the configuration from the same origin');
    await s.run(page, LESSONS);
    await s.tapNamed(page, 'menu');
    await s.tapNamed(page, 'backtomenu');
    await s.tapNamed(page, 'back');
    await s.tapNamed(page, 'settings');
    await s.tapNamed(page, 'account');
    await s.until(async () => await shownIn(page, 'online_name') === me.name, 'the name in the account menu');
    assert.equal(await shownIn(page, 'online_state'), 'Online');
    await page.keyboard.press('Escape');
    await s.run(page, 'wait 1');
    await page.keyboard.press('Escape');
    await s.run(page, 'wait 1');

    // The day won: the popup gives its rank once the server has answered.
    await s.tapNamed(page, 'daily');
    await s.run(page, s.dailyKeys(DAY).script + '\nwait 3');
    const rank = await s.until(async () => {
      await s.run(page, 'frames 5');
      const text = await shownIn(page, 'daily_rank');
      return text && / of /.test(text) ? text : null;
    }, 'the rank of the day');
    assert.match(rank, /1st of 1/);
    const board = await getJson(`${server.url}/v1/boards/daily-${DAY}?around=me&count=10`, me.token);
    assert.equal(board.status, 200);
    assert.deepEqual([board.body.me.rank, board.body.me.name], [1, me.name], JSON.stringify(board.body));
    assert.ok(board.body.me.score > 0);

    // The board in the game: the player's own row, with its rank.
    await s.tapNamed(page, 'backtomenu');
    await s.tapNamed(page, 'settings');
    await s.tapNamed(page, 'account');
    await s.tapNamed(page, 'mi caui:lead');
    const mine = await s.until(async () => {
      await s.run(page, 'frames 5');
      return s.findNode(await s.scene(page), 'mine');
    }, 'the own row of the board');
    const name = s.nodes(mine).find(node => node.name === 'name');
    assert.ok(name && showsName(name.text, me.name), `${me.name} in ${s.shownTexts(mine)}`);
    assert.match(s.shownTexts(mine), /^>?1\./, 'ranked first');

    // A reload, from the service worker's cache: the same player, asked about with its token; no
    // second player on the server; the API and the configuration never went into the cache.
    await page.waitForFunction('navigator.serviceWorker.controller !== null', {timeout: 30000});
    await page.evaluate(() => window.quarn.stored());
    const before = server.log().length;
    await page.reload();
    await s.waitStarted(page);
    assert.ok(await page.evaluate(() => navigator.serviceWorker.controller !== null), 'the page came from the worker');
    await s.until(() => requests(server, before).some(r => r.path === '/v1/me' && r.status === 200), 'the player read back');
    assert.equal((await account(page)).player, me.player);
    assert.equal(requests(server).filter(r => r.path === '/v1/players').length, 1, 'one player only');
    const cached = await page.evaluate(async () => {
      const urls = [];
      for (const name of await caches.keys()) urls.push(...(await (await caches.open(name)).keys()).map(r => r.url));
      return urls;
    });
    assert.ok(cached.length > 0 && cached.every(url => !/\/v1\/|\/kelvaro\//.test(url)), cached.join(' '));
    // No refusal and nothing in the console: a player made in this run never asks for a cloud
    // slot, which could only be missing (a 404 the browser would log as an error).
    assert.deepEqual(requests(server).filter(r => r.status >= 400).map(r => `${r.method} ${r.path} ${r.status}`),
                     [], server.log());
    assert.deepEqual(page.quarnLog.filter(line => /error|failed|status of/i.test(line)), []);
  } finally {
    await browser.close();
    server.stop();
    fs.rmSync(dir, {recursive: true, force: true});
  }
});

// A page on a plain static host, pointed at the game server by online-url=: the browser's
// cross-origin rules let the cloud save's headers through both ways, so the second write names
// the version the first one got.
test('from another origin online-url= signs in and writes the cloud save over its version', async () => {
  const dir = s.tempDir('online-cors');
  const server = await s.startGameServer(dir, DAY);
  const env = await s.start();
  try {
    const page = await s.openPage(env.browser);
    await page.goto(env.base + `?no-sw&lang=en&online-url=${server.url}`);
    await s.waitStarted(page);
    assert.equal(await page.evaluate(() => document.querySelector('meta[name="quarn-online-url"]')), null);
    await s.until(() => account(page), 'the sign-in');
    const writes = () => requests(server).filter(r => r.method === 'PUT' && r.path === '/v1/me/saves/save');
    for (const status of [201, 200]) {
      await page.evaluate(() => Module._quarn_web_visibility(1));
      await page.evaluate(() => Module._quarn_web_visibility(0));
      await s.until(() => writes().some(r => r.status === status), `a save write answered ${status}`);
    }
    assert.deepEqual(writes().map(r => r.status).filter(status => status !== 200 && status !== 201), [],
                     server.log());
  } finally {
    await env.stop();
    server.stop();
    fs.rmSync(dir, {recursive: true, force: true});
  }
});
