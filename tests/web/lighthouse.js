// Lighthouse (pinned in package-lock.json) on the built page, served by scripts/serve-web.js as a
// deployment serves it, in Debian's headless Chromium: mobile (Lighthouse's default: a mid-range
// phone on a slow 4G network, simulated) and desktop. Prints the four scores and the audits that
// lost points; exits 1 when a score is under its goal.
// With --runs N each form factor is audited N times (the scores of a shared machine vary) and the
// goals hold for the worst run.
// With --game-server the page comes from a real `quarn-server --web` (an embedded store in a
// temporary directory), so it plays online on its own origin as players get it there: each audit
// is a first visit, a new player on the server.
// node tests/web/lighthouse.js [--json DIR] [--runs N] [--game-server]   (after make test-web, which installs the packages)
'use strict';
const fs = require('fs');
const path = require('path');
const s = require('./support.js');

const GOALS = {performance: 95, accessibility: 100, 'best-practices': 100, seo: 100};

async function audit(port, url, formFactor) {
  const lighthouse = (await import('lighthouse')).default;
  const desktop = (await import('lighthouse/core/config/desktop-config.js')).default;
  const result = await lighthouse(url, {port, logLevel: 'error', output: 'json'},
                                  formFactor === 'desktop' ? desktop : undefined);
  return result.lhr;
}

// Prints a run's scores, metrics and the audits that lost points; true when a mobile score is under
// its goal.
function report(formFactor, lhr) {
  const scores = Object.fromEntries(Object.entries(lhr.categories)
    .map(([id, category]) => [id, Math.round(category.score * 100)]));
  console.log(`${formFactor}: ` + Object.entries(scores).map(([id, score]) => `${id} ${score}`).join(', '));
  const metrics = ['first-contentful-paint', 'largest-contentful-paint', 'total-blocking-time',
                   'cumulative-layout-shift', 'speed-index', 'interactive']
    .map(id => `${id} ${lhr.audits[id] ? lhr.audits[id].displayValue : '-'}`);
  console.log('  ' + metrics.join(', '));
  for (const category of Object.values(lhr.categories)) {
    for (const ref of category.auditRefs) {
      const result = lhr.audits[ref.id];
      if (ref.weight > 0 && result.score !== null && result.score < 1) {
        console.log(`  ${category.id}: ${ref.id} (${result.score}) ${result.displayValue || ''}`);
      }
    }
  }
  let under = false;
  if (formFactor === 'mobile') {
    for (const [id, goal] of Object.entries(GOALS)) {
      if (scores[id] < goal) { under = true; console.log(`  under the goal: ${id} ${scores[id]} < ${goal}`); }
    }
  }
  return under;
}

// The browser and the page served by the game server, in the shape of support.js's start().
async function startOnline() {
  const dir = s.tempDir('lighthouse');
  const today = new Date().toISOString().slice(0, 10);
  const server = await s.startGameServer(dir, today, s.WEB_BUILD);
  const {launch} = require('./browser.js');
  const browser = await launch();
  const stop = async () => {
    await browser.close();
    server.stop();
    fs.rmSync(dir, {recursive: true, force: true});
  };
  return {browser, base: server.url + '/', stop};
}

async function main() {
  const args = process.argv.slice(2);
  const option = name => (args.indexOf(name) >= 0 ? args[args.indexOf(name) + 1] : null);
  const jsonDir = option('--json');
  const runs = Math.max(1, Number(option('--runs') || 1));
  const env = args.includes('--game-server') ? await startOnline() : await s.start();
  let failed = false;
  try {
    const port = Number(new URL(env.browser.wsEndpoint()).port);
    for (const formFactor of ['mobile', 'desktop']) {
      for (let run = 1; run <= runs; run++) {
        const lhr = await audit(port, env.base, formFactor);
        const suffix = runs > 1 ? `-${run}` : '';
        if (jsonDir) fs.writeFileSync(path.join(jsonDir, `lighthouse-${formFactor}${suffix}.json`), JSON.stringify(lhr));
        if (report(formFactor, lhr)) failed = true;
      }
    }
  } finally {
    await env.stop();
  }
  process.exit(failed ? 1 : 0);
}

main().catch(error => { console.error(error); process.exit(1); });
