// Pictures of the page for the README: `node screenshots.js OUT_DIR [LANG]` after make web. The main
// menu in a desktop-sized window, and the first lesson in a phone-sized one, both as Chromium shows them;
// on a phone, the loading screen part way (on a slow network) and the error screen of a failed download.
'use strict';
const fs = require('fs');
const path = require('path');
const s = require('./support.js');

const VIEWS = [
  {name: 'web_desktop', viewport: {width: 960, height: 600}, lines: ['wait 3']},
  {name: 'web_phone', viewport: {width: 360, height: 740, isMobile: true, hasTouch: true},
   lines: ['wait 3', 'tap 84 130', 'wait 1.5', 'tap 60 84', 'wait 0.5']},
];

async function main() {
  const out = path.resolve(process.argv[2] || '.');
  const lang = process.argv[3] || 'en';
  fs.mkdirSync(out, {recursive: true});
  const env = await s.start();
  try {
    for (const view of VIEWS) {
      const page = await s.openPage(env.browser, view.viewport);
      await page.goto(env.base + `?no-sw&lang=${lang}`);
      await s.waitStarted(page);
      await s.run(page, view.lines.join('\n'));
      // One live frame after the script, so the page shows its last picture.
      await page.evaluate(() => new Promise(resolve => requestAnimationFrame(() => resolve())));
      const file = path.join(out, `${view.name}${lang === 'en' ? '' : '_' + lang}.png`);
      await page.screenshot({path: file});
      console.log(file);
      await page.close();
    }
    const phone = {width: 360, height: 740, isMobile: true, hasTouch: true};
    const suffix = lang === 'en' ? '' : '_' + lang;
    // Contexts of their own: nothing in their HTTP caches yet, as at a first visit.
    const first = await env.browser.createBrowserContext();
    const loading = await s.openPage(first, phone);
    const cdp = await loading.createCDPSession();
    // Slower than a phone network, so that the bar is still part way when the picture is taken.
    await cdp.send('Network.emulateNetworkConditions',
                   {offline: false, latency: 150, downloadThroughput: 200e3 / 8, uploadThroughput: 200e3 / 8});
    await loading.goto(env.base + `?no-sw&lang=${lang}`, {waitUntil: 'domcontentloaded'});
    await loading.waitForFunction(() => parseFloat(document.getElementById('fill').style.width) > 30, {timeout: 60000});
    await loading.screenshot({path: path.join(out, `web_loading${suffix}.png`)});
    console.log(path.join(out, `web_loading${suffix}.png`));
    await first.close();

    const context = await env.browser.createBrowserContext();
    const failed = await s.openPage(context, phone);
    env.server.fail(/\.data$/);
    await failed.goto(env.base + `?no-sw&lang=${lang}`);
    await failed.waitForFunction(() => !document.getElementById('retry').hidden);
    env.server.fail(null);
    await failed.screenshot({path: path.join(out, `web_error${suffix}.png`)});
    console.log(path.join(out, `web_error${suffix}.png`));
    await context.close();
  } finally {
    await env.stop();
  }
}

main().catch(error => { console.error(error); process.exit(1); });
