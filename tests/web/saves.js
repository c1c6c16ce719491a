// The page's stored saves when they are damaged or tampered with: whatever IndexedDB and the journal
// hold, the page starts, keeps the good progress, and restores nothing outside /save.
'use strict';
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const {test} = require('node:test');
const s = require('./support.js');

const LESSONS = fs.readFileSync(path.join(__dirname, 'lessons.txt'), 'utf8');
const FILE_MODE = 0o100666, DIR_MODE = 0o40777;
const BLANK = '/tests/blank.txt';
const DEEP = '/save/' + 'd/'.repeat(4000) + 'f';

// Records as the file system's store keeps them ({timestamp, mode, contents} under the path), written
// into IndexedDB from a page of the site's origin before the game's page opens. `date` makes a real
// date, `bytes` real bytes; otherwise the fields go in as they are.
async function putRecords(page, records) {
  await page.evaluate(list => new Promise((resolve, reject) => {
    const request = indexedDB.open('/save', 21);
    request.onupgradeneeded = () => {
      const store = request.result.createObjectStore('FILE_DATA');
      store.createIndex('timestamp', 'timestamp', {unique: false});
    };
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
      const db = request.result;
      const transaction = db.transaction(['FILE_DATA'], 'readwrite');
      const store = transaction.objectStore('FILE_DATA');
      for (const r of list) {
        const value = {};
        if ('date' in r) value.timestamp = new Date(r.date);
        else if ('timestamp' in r) value.timestamp = r.timestamp;
        if ('mode' in r) value.mode = r.mode;
        // The file system keeps a file's bytes as the typed array it had; signed bytes too.
        if ('bytes' in r) value.contents = r.signed ? new Int8Array(r.bytes) : new Uint8Array(r.bytes);
        else if ('contents' in r) value.contents = r.contents;
        store.put(value, r.key);
      }
      transaction.oncomplete = () => { db.close(); resolve(); };
      transaction.onerror = () => reject(transaction.error);
    };
  }), records);
}

async function storedKeys(page) {
  return page.evaluate(() => new Promise((resolve, reject) => {
    const request = indexedDB.open('/save', 21);
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
      const keys = request.result.transaction(['FILE_DATA']).objectStore('FILE_DATA').getAllKeys();
      keys.onsuccess = () => { request.result.close(); resolve(keys.result); };
    };
  }));
}

const exists = (page, file) => page.evaluate(name => {
  try { Module.FS.stat(name); return true; } catch (e) { return false; }
}, file);

// One load with every kind of damage at once, each case with the rule it shares: a record that is
// whole but for its date is mended and restored; any other bad record is deleted and restored
// nowhere; a bad journal entry is passed over and dropped from the journal. The lessons won in the
// saves stay won, and a reload starts as well.
test('damaged stored saves and journal: the page starts and keeps the good progress', async () => {
  const dir = s.tempDir('damaged');
  s.runNative(LESSONS, dir);
  const saveDir = path.join(dir, 'save');
  const bytesOf = name => Array.from(fs.readFileSync(path.join(saveDir, name)));
  const now = Date.now();
  const mended = [
    {what: 'the save with a number for a date', key: '/save/qrn.sav', timestamp: now, mode: FILE_MODE,
     bytes: bytesOf('qrn.sav')},
    {what: 'its copy with a text for a date', key: '/save/qrnprevious.sav', timestamp: String(new Date(now)),
     mode: FILE_MODE, bytes: bytesOf('qrnprevious.sav')},
    {what: 'a file whose folder has no record', key: '/save/lost/found.txt', date: now, mode: FILE_MODE,
     bytes: [104, 105]},
  ];
  const kept = [
    {what: 'a whole file stored as signed bytes', key: '/save/signed.txt', date: now, mode: FILE_MODE,
     bytes: [111, 107], signed: true},
  ];
  const removed = [
    {what: 'a file outside /save', key: '/x', date: now, mode: FILE_MODE, bytes: [1], file: '/x'},
    {what: 'a path that leaves /save', key: '/save/../y', date: now, mode: FILE_MODE, bytes: [1], file: '/y'},
    {what: 'a path 4,000 folders deep', key: DEEP, date: now, mode: FILE_MODE, bytes: [1], file: DEEP},
    {what: 'a file of text instead of bytes', key: '/save/text.txt', date: now, mode: FILE_MODE,
     contents: 'hello', file: '/save/text.txt'},
    {what: 'a record with no mode', key: '/save/nomode', date: now, bytes: [1], file: '/save/nomode'},
    {what: 'a key that is no path', key: 7, date: now, mode: FILE_MODE, bytes: [1]},
  ];
  const journal = {
    '/save/journal-good.txt': Buffer.from('kept').toString('base64'),
    [DEEP + 'j']: Buffer.from('deep').toString('base64'),
    '/save/../journal-out': Buffer.from('out').toString('base64'),
    '/save/journal-number.txt': 12,
    '/save/journal-bad-base64.txt': '%%%',
  };
  const env = await s.start({[BLANK]: 'blank'});
  try {
    const page = await s.openPage(env.browser);
    await page.goto(env.base + BLANK.slice(1));
    await putRecords(page, [...mended, ...kept, ...removed].map(({what, file, ...record}) => record));
    await page.evaluate((name, text) => localStorage.setItem(name, text), 'quarn-save-journal',
                        JSON.stringify(journal));

    await page.goto(env.base + '?no-sw&lang=en');
    await s.waitStarted(page, 30000);
    await s.run(page, 'wait 1');
    const log = page.quarnLog.join('\n');
    assert.ok(!log.includes('page error'), log);
    const record = s.saveRecord(await page.evaluate(() => window.quarn.readFile('/save/qrn.sav')), dir);
    assert.deepEqual(record.game_play_data.PackSaves[0].Completed.slice(0, 4), [true, true, true, true],
                     JSON.stringify(record));

    const keys = await storedKeys(page);
    for (const c of [...mended, ...kept]) {
      assert.ok(await exists(page, c.key), `${c.what}: not restored`);
      assert.ok(keys.includes(c.key), `${c.what}: no longer stored`);
    }
    assert.equal(Buffer.from(await page.evaluate(() => window.quarn.readFile('/save/lost/found.txt'))).toString(),
                 'hi');
    assert.equal(Buffer.from(await page.evaluate(() => window.quarn.readFile('/save/signed.txt'))).toString(), 'ok');
    for (const c of removed) {
      if (c.file) assert.ok(!(await exists(page, c.file)), `${c.what}: restored`);
      assert.ok(!keys.includes(c.key), `${c.what}: still stored`);
    }
    assert.equal(Buffer.from(await page.evaluate(() => window.quarn.readFile('/save/journal-good.txt'))).toString(),
                 'kept');
    for (const file of [DEEP + 'j', '/journal-out', '/save/journal-number.txt', '/save/journal-bad-base64.txt'])
      assert.ok(!(await exists(page, file)), `journal entry ${file} restored`);
    const left = await page.evaluate(name => localStorage.getItem(name), 'quarn-save-journal');
    assert.ok(left === null || Object.keys(JSON.parse(left)).every(p => p === '/save/journal-good.txt'), left);

    // Once stored, the journal is gone and the next start finds the same progress.
    await page.evaluate(() => window.quarn.stored());
    assert.equal(await page.evaluate(name => localStorage.getItem(name), 'quarn-save-journal'), null);
    await page.reload();
    await s.waitStarted(page, 30000);
    const again = s.saveRecord(await page.evaluate(() => window.quarn.readFile('/save/qrn.sav')), dir);
    assert.equal(again.game_play_data.PackSaves[0].Completed[3], true);
    assert.ok(await exists(page, '/save/journal-good.txt'));
  } finally {
    await env.stop();
    fs.rmSync(dir, {recursive: true, force: true});
  }
});
