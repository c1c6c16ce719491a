// Where a page's start goes on the browser's main thread: loads the built page in a fresh browser
// context, records Chromium's trace and a sampled CPU profile until the menu has been up a while, and
// prints every main-thread task longer than the threshold with the functions that took its time.
// Lighthouse's phone run counts a task four times as long, so 12.5 ms here is its 50 ms.
// Function names of the program need a build linked with --profiling-funcs.
// node tests/web/start-profile.js [--dir WEB_DIR] [--threshold MS] [--warm] [--top N] [--tree MIN_MS]
'use strict';
const path = require('path');
const {serve} = require('../../scripts/serve-web.js');
const {launch} = require('./browser.js');

function options(argv) {
  const result = {dir: process.env.QUARN_WEB_BUILD || path.join(__dirname, '../../build-web'), threshold: 12.5,
                  warm: false, top: 8};
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === '--dir') result.dir = argv[++i];
    else if (argv[i] === '--threshold') result.threshold = Number(argv[++i]);
    else if (argv[i] === '--warm') result.warm = true;
    else if (argv[i] === '--top') result.top = Number(argv[++i]);
    else if (argv[i] === '--tree') result.tree = Number(argv[++i]);
    else throw new Error(`unknown argument ${argv[i]}`);
  }
  return result;
}

// Self and total time of each function over the samples taken between `from` and `to` (microseconds).
function attribute(profile, from, to) {
  const byId = new Map(profile.nodes.map(node => [node.id, node]));
  const parent = new Map();
  profile.nodes.forEach(node => (node.children || []).forEach(child => parent.set(child, node.id)));
  const self = new Map(), total = new Map();
  let at = profile.startTime;
  const label = node => `${node.callFrame.functionName || '(anonymous)'} ${path.basename(node.callFrame.url || '')}`.trim();
  for (let i = 0; i < profile.samples.length; i++) {
    at += profile.timeDeltas[i];
    const next = i + 1 < profile.timeDeltas.length ? profile.timeDeltas[i + 1] : 0;
    if (at < from || at > to) continue;
    let node = byId.get(profile.samples[i]);
    const name = label(node);
    self.set(name, (self.get(name) || 0) + next);
    const seen = new Set();
    for (let id = node.id; id !== undefined; id = parent.get(id)) {
      const frame = label(byId.get(id));
      if (seen.has(frame)) continue;
      seen.add(frame);
      total.set(frame, (total.get(frame) || 0) + next);
    }
  }
  const sorted = map => [...map.entries()].sort((a, b) => b[1] - a[1]);
  return {self: sorted(self), total: sorted(total), tree: tree(profile, byId, parent, from, to, label)};
}

// The call tree of the samples between `from` and `to`: {name, us, children} from the root.
function tree(profile, byId, parent, from, to, label) {
  const root = {name: '(root)', us: 0, children: new Map()};
  let at = profile.startTime;
  for (let i = 0; i < profile.samples.length; i++) {
    at += profile.timeDeltas[i];
    const next = i + 1 < profile.timeDeltas.length ? profile.timeDeltas[i + 1] : 0;
    if (at < from || at > to) continue;
    const stack = [];
    for (let id = profile.samples[i]; id !== undefined; id = parent.get(id)) stack.push(label(byId.get(id)));
    let node = root;
    root.us += next;
    for (const name of stack.reverse().slice(1)) {
      if (!node.children.has(name)) node.children.set(name, {name, us: 0, children: new Map()});
      node = node.children.get(name);
      node.us += next;
    }
  }
  return root;
}

// The tree's branches of at least `min` us, a single child's chain on one line.
function printTree(node, min, indent = '  ') {
  const children = [...node.children.values()].filter(child => child.us >= min).sort((a, b) => b.us - a.us);
  for (const child of children) {
    let chain = child, names = [short(child.name)];
    while (chain.children.size === 1 && [...chain.children.values()][0].us >= chain.us * 0.9) {
      chain = [...chain.children.values()][0];
      names.push(short(chain.name));
    }
    console.log(`${indent}${(child.us / 1000).toFixed(1)} ${names.slice(-3).join(' > ')}`);
    printTree(chain, min, indent + '  ');
  }
}

function short(name) {
  return name.replace(/std::__2::/g, '').replace(/basic_string<char, char_traits<char>, allocator<char> >/g, 'string')
    .replace(/\(.*\)/, '()').slice(0, 120);
}

async function main() {
  const opts = options(process.argv.slice(2));
  const server = await serve(path.resolve(opts.dir), 0);
  const base = `http://127.0.0.1:${server.address().port}/?lang=en`;
  const browser = await launch();
  try {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({width: 400, height: 800});
    if (opts.warm) {
      await page.goto(base);
      await page.waitForFunction('window.quarn && window.quarn.musicLoaded && navigator.serviceWorker.controller',
                                 {timeout: 60000});
    }
    const cdp = await page.createCDPSession();
    await cdp.send('Profiler.enable');
    await cdp.send('Profiler.setSamplingInterval', {interval: 100});
    await page.tracing.start({categories: ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'v8', 'v8.execute', 'loading', 'blink', 'v8.wasm', 'disabled-by-default-v8.wasm.detailed', 'disabled-by-default-v8.compile', 'blink.user_timing']});
    await cdp.send('Profiler.start');
    await page.goto(base);
    await page.waitForFunction('window.quarn && window.quarn.firstFrameAt', {timeout: 60000});
    await new Promise(resolve => setTimeout(resolve, 2500));
    const {profile} = await cdp.send('Profiler.stop');
    const trace = JSON.parse(Buffer.from(await page.tracing.stop()).toString('utf8'));
    const events = trace.traceEvents || trace;
    // The page's main thread: the renderer thread that ran the animation frames.
    const frame = events.find(e => e.name === 'FireAnimationFrame');
    const onMain = e => frame && e.pid === frame.pid && e.tid === frame.tid;
    const navigation = events.filter(e => e.name === 'navigationStart' && frame && e.pid === frame.pid)
      .map(e => e.ts).sort((a, b) => b - a)[0] || 0;
    // Top-level tasks only: a task run inside another (a nested loop) is part of it.
    const tasks = [];
    events.filter(e => e.name === 'RunTask' && e.ph === 'X' && e.ts >= navigation && onMain(e))
      .sort((a, b) => a.ts - b.ts)
      .forEach(task => {
        const last = tasks[tasks.length - 1];
        if (!last || task.ts >= last.ts + last.dur) tasks.push(task);
      });
    const inside = task => events.filter(e => e.ph === 'X' && onMain(e) && e.name !== 'RunTask' &&
                                              e.ts >= task.ts && e.ts < task.ts + task.dur);
    const long = tasks.filter(task => task.dur / 1000 >= opts.threshold);
    const blocking = tasks.reduce((sum, task) => sum + Math.max(0, task.dur / 1000 * 4 - 50), 0);
    const firstFrame = await page.evaluate(() => window.quarn.firstFrameAt);
    console.log(`main-thread tasks after the navigation: ${tasks.length}; ${long.length} of ${opts.threshold} ms ` +
                `or more; four times as slow, ${Math.round(blocking)} ms over 50 ms; first frame at ` +
                `${Math.round(firstFrame)} ms`);
    for (const task of long) {
      console.log(`\ntask at ${((task.ts - navigation) / 1000).toFixed(0)} ms: ${(task.dur / 1000).toFixed(1)} ms`);
      const kinds = new Map();
      inside(task).forEach(e => kinds.set(e.name, (kinds.get(e.name) || 0) + e.dur));
      console.log('  events: ' + [...kinds.entries()].sort((a, b) => b[1] - a[1]).slice(0, opts.top)
        .map(([n, us]) => `${n} ${(us / 1000).toFixed(1)}`).join('; '));
      const {self, total, tree: calls} = attribute(profile, task.ts, task.ts + task.dur);
      if (opts.tree) { printTree(calls, opts.tree * 1000); continue; }
      console.log('  self:  ' + self.slice(0, opts.top).map(([n, us]) => `${n} ${(us / 1000).toFixed(1)}`).join('; '));
      console.log('  total: ' + total.slice(0, opts.top * 2).map(([n, us]) => `${n} ${(us / 1000).toFixed(1)}`).join('; '));
    }
  } finally {
    await browser.close();
    await new Promise(resolve => { server.close(resolve); server.closeAllConnections(); });
  }
}

main().catch(error => { console.error(error); process.exit(1); });
