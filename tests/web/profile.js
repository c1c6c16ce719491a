// Where the page's frames spend their time: Chromium's sampling profiler over scripted frames of one
// of measure.js's screens, own and total time by function. Function names need a build linked with
// them (docs/PERFORMANCE.md):
//   make web WEB_BUILD=build-web-prof WEB_CMAKE_FLAGS=-DCMAKE_EXE_LINKER_FLAGS=--profiling-funcs
//   QUARN_WEB_BUILD=$PWD/../../build-web-prof node profile.js [menu|level|win] [FRAMES] [ROWS] [no-show]
// no-show leaves the page's show out, as measure.js's engine figure does.
'use strict';
const s = require('./support.js');
const {SCREENS} = require('./measure.js');

const SAMPLE_US = 50;

// Own and total microseconds by function name; a function under itself counts once in its total.
function byFunction(profile) {
  const nodes = new Map(profile.nodes.map(node => [node.id, node]));
  const parents = new Map();
  profile.nodes.forEach(node => (node.children || []).forEach(child => parents.set(child, node.id)));
  const own = new Map();
  profile.samples.forEach((id, i) => own.set(id, (own.get(id) || 0) + profile.timeDeltas[i]));
  const name = node => node.callFrame.functionName || `(${node.callFrame.url.split('/').pop() || 'program'})`;
  const rows = new Map();
  const row = key => rows.get(key) || rows.set(key, {name: key, own: 0, total: 0}).get(key);
  let all = 0;
  for (const [id, us] of own) {
    all += us;
    const seen = new Set();
    for (let at = id; at !== undefined; at = parents.get(at)) {
      const key = name(nodes.get(at));
      if (at === id) row(key).own += us;
      if (!seen.has(key)) row(key).total += us;
      seen.add(key);
    }
  }
  return {rows: [...rows.values()], all};
}

async function main() {
  const [which = 'menu', frames = '3000', shown = '30', noShow] = process.argv.slice(2);
  const screen = SCREENS.find(entry => entry.key === which);
  if (!screen) throw new Error(`no screen ${which}: ${SCREENS.map(entry => entry.key).join(', ')}`);
  const env = await s.start();
  try {
    const page = await s.openPage(env.browser);
    await page.goto(env.base + '?no-sw&lang=en');
    await s.waitStarted(page);
    await s.run(page, screen.lines.join('\n'));
    const cdp = await page.createCDPSession();
    await cdp.send('Profiler.enable');
    await cdp.send('Profiler.setSamplingInterval', {interval: SAMPLE_US});
    await cdp.send('Profiler.start');
    const ms = await page.evaluate((count, withShow) => {
      const show = Module.quarnShow;
      if (!withShow) Module.quarnShow = null;
      try {
        const start = performance.now();
        window.quarn.run(`frames ${count}`);
        return performance.now() - start;
      } finally {
        Module.quarnShow = show;
      }
    }, Number(frames), noShow !== 'no-show');
    const {profile} = await cdp.send('Profiler.stop');
    const {rows, all} = byFunction(profile);
    const perFrame = us => (us / Number(frames)).toFixed(2).padStart(8);
    console.log(`${screen.name}: ${frames} frames in ${ms.toFixed(0)} ms (profiled), ` +
                `${(all / 1000).toFixed(0)} ms sampled; microseconds a frame`);
    console.log('     own    total  function');
    rows.sort((a, b) => b.own - a.own).slice(0, Number(shown))
      .forEach(r => console.log(`${perFrame(r.own)} ${perFrame(r.total)}  ${r.name}`));
  } finally {
    await env.stop();
  }
}

main().catch(error => { console.error(error); process.exit(1); });
