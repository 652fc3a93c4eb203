// Debian's chromium, headless, in a fresh context (a fresh profile under /tmp
// without NRV_CHROMIUM_ENDPOINT), for the walks through the board's web
// server: runs step(page, name, args) for each command-line step
// "name:arg:arg" and ends the process with 1 on a failure.
const fs = require('fs');
const os = require('os');
const path = require('path');

// A wait that only guards against a hang, scaled with the machine as the
// scenarios' own are (sim/hang-limit exports the factor).
const factor = Math.max(1, parseInt(process.env.NRV_WAIT_FACTOR || '1', 10) || 1);
function limit(ms) {
  return ms * factor;
}

// The status pages refresh themselves every 10 s (the rack's wait page after
// a few seconds, the configuration pages go back to the overview after
// 120 s): a refresh replaces the document under a read that runs late.
const replaced = (e) => /Execution context was destroyed|Cannot find context with specified id/.test(e.message);
let marks = 0;

// Runs read (page calls that only look) on one page that has finished
// loading: a mark put on the document before is still there after, or read
// runs again on the page that replaced it, once that one has loaded.
async function onePage(page, read) {
  for (let attempt = 1; ; attempt++) {
    try {
      await page.waitForLoadState('load');
      const mark = ++marks;
      const marked = await page.evaluate((m) => document.readyState === 'complete' && ((window.walkMark = m), true), mark);
      if (marked) {
        const result = await read();
        if ((await page.evaluate(() => window.walkMark)) === mark) return result;
      } else {
        await page.waitForTimeout(100);
      }
    } catch (e) {
      if (!replaced(e)) throw e;
    }
    if (attempt === 5) throw new Error('the page was replaced under every read: ' + page.url());
  }
}

// Clicks the link selector and waits until the address is the link's own
// and its page was served whole. Only the race with the page's own refresh
// is tried again: the link read from a document the refresh replaced, or a
// click the refresh got ahead of, so that the link's address was never
// asked for. A page the server failed (an error status, no answer) ends the
// walk at once.
async function follow(page, selector) {
  for (let attempt = 1; ; attempt++) {
    let want = null;
    const asked = [];
    const failed = [];
    const onRequest = (r) => {
      if (want && r.isNavigationRequest() && r.frame() === page.mainFrame() && r.url().endsWith(want)) asked.push(r);
    };
    // A navigation that a newer one cut short is aborted, not failed.
    const onFailed = (r) => {
      const why = (r.failure() || {}).errorText || '';
      if (r.isNavigationRequest() && r.frame() === page.mainFrame() && !/ERR_ABORTED/.test(why)) failed.push(`${r.url()}: ${why}`);
    };
    const onResponse = (r) => {
      const q = r.request();
      if (q.isNavigationRequest() && q.frame() === page.mainFrame() && r.status() >= 400) failed.push(`${r.url()}: status ${r.status()}`);
    };
    page.on('request', onRequest);
    page.on('requestfailed', onFailed);
    page.on('response', onResponse);
    try {
      const href = await page.getAttribute(selector, 'href');
      want = href.replace(/^\//, '');
      const clicked = page.click(selector);
      await Promise.all([page.waitForURL((u) => u.href.endsWith(want) || failed.length > 0, { timeout: limit(15000) }), clicked]);
      // A page that only forwards (the rack controller's configuration) is followed to its end.
      for (let i = 0; i < 150 && !failed.length && page.url().endsWith(want); i++) {
        const html = await page.content().catch(() => 'content="0;');
        if (!html.includes('content="0;')) break;
        await page.waitForTimeout(100);
      }
      if (failed.length) throw new Error('the server failed the page: ' + failed.join('; '));
      return;
    } catch (e) {
      const race = !failed.length && (replaced(e) || (e.name === 'TimeoutError' && asked.length === 0));
      if (!race || attempt === 3) throw e;
    } finally {
      page.off('request', onRequest);
      page.off('requestfailed', onFailed);
      page.off('response', onResponse);
    }
  }
}

const launch = {
  // Debian's chromium, our feature list merged into the library's (./chromium).
  executablePath: path.join(__dirname, 'chromium'),
  headless: true,
  // The board is the sandbox. Background work no walk uses, each a renderer
  // started with every window or context: the address bar's suggestion
  // popups (a page of their own in a headless window too, dearer than the
  // page walked) and the spare renderer kept ready for a walk to another
  // site (a walk stays on the board's one).
  args: [
    '--no-sandbox',
    '--disable-dev-shm-usage',
    '--disable-features=WebUIOmniboxPopup,WebUIOmniboxAimPopup,SpareRendererForSitePerProcess',
  ],
  // Chromium as it ships: the library would switch its back/forward cache off.
  ignoreDefaultArgs: ['--disable-back-forward-cache'],
  timeout: limit(30000),
};

// NRV_CHROMIUM_ENDPOINT names a socket in the board's own /tmp: the first
// walk starts a walker there for the board's life (this file run as a
// program), which launches one Chromium and runs each walk of the board in
// a fresh context of its own, one walk at a time. A walk's own program only
// hands its script and steps over and prints what comes back: a launch
// costs seconds of CPU, loading the library about one, and a scenario walks
// many times.
const endpoint = process.env.NRV_CHROMIUM_ENDPOINT;

// Set while the walker loads a walk's script: its run(step) hands the step over.
let loading = null;

async function walkIn(context, step, steps) {
  const page = context.pages()[0] || (await context.newPage());
  page.setDefaultTimeout(limit(15000));
  page.setDefaultNavigationTimeout(limit(15000));
  for (const s of steps) {
    const [name, ...args] = s.split(':');
    await step(page, name, args);
  }
}

async function walkAlone(step, steps) {
  const { chromium } = require('playwright-core');
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'chromium-'));
  try {
    const context = await chromium.launchPersistentContext(profile, launch);
    try {
      await walkIn(context, step, steps);
    } finally {
      await context.close();
    }
  } finally {
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

// The walk's program: the walker prints through it ({out}, {err}) and ends it ({exit}).
function handOver(script, steps) {
  const net = require('net');
  try {
    fs.mkdirSync(endpoint + '.starting');
    const { spawn } = require('child_process');
    const log = fs.openSync(endpoint + '.log', 'a');
    spawn(process.execPath, [__filename, 'serve', endpoint], { detached: true, stdio: ['ignore', log, log] }).unref();
  } catch (e) {
    if (e.code !== 'EEXIST') throw e;
  }
  const end = Date.now() + limit(60000);
  const attempt = () => {
    const socket = net.createConnection(endpoint);
    let connected = false;
    let ended = false;
    let text = '';
    socket.setEncoding('utf8');
    socket.on('connect', () => {
      connected = true;
      socket.write(JSON.stringify({ script, steps, cwd: process.cwd() }) + '\n');
    });
    socket.on('data', (data) => {
      text += data;
      for (let at; (at = text.indexOf('\n')) >= 0; text = text.slice(at + 1)) {
        const m = JSON.parse(text.slice(0, at));
        if ('out' in m) process.stdout.write(m.out);
        if ('err' in m) process.stderr.write(m.err);
        if ('exit' in m) {
          ended = true;
          process.exitCode = m.exit;
        }
      }
    });
    socket.on('error', (e) => {
      if (!connected && /ENOENT|ECONNREFUSED/.test(e.code) && Date.now() < end) {
        setTimeout(attempt, 100);
        return;
      }
      console.error(connected ? 'the walker broke off: ' + e.message : 'the walker did not start: ' + endpoint + '.log');
      process.exitCode = 1;
    });
    socket.on('close', () => {
      if (connected && !ended) {
        console.error('the walker ended during the walk: ' + endpoint + '.log');
        process.exitCode = 1;
      }
    });
  };
  attempt();
}

async function serve(socketPath) {
  const net = require('net');
  const util = require('util');
  const { chromium } = require('playwright-core');
  const browser = await chromium.launch(launch);
  let current = null;
  // A promise a walk left behind fails that walk, not the walker.
  process.on('unhandledRejection', (e) => {
    const why = 'unhandled: ' + ((e && e.message) || e) + '\n';
    if (current) current.fail(why);
    else process.stderr.write(why);
  });
  const walkFor = async (request, socket) => {
    const send = (m) => socket.write(JSON.stringify(m) + '\n');
    let code = 0;
    current = {
      fail(why) {
        code = 1;
        send({ err: why });
      },
    };
    const print = console.log;
    console.log = (...a) => send({ out: util.format(...a) + '\n' });
    try {
      process.chdir(request.cwd);
      let step = null;
      // Loaded afresh for each walk, with none of the last walk's state.
      loading = (s) => (step = s);
      delete require.cache[request.script];
      try {
        require(request.script);
      } finally {
        loading = null;
      }
      if (!step) throw new Error('no walk in ' + request.script);
      const context = await browser.newContext();
      try {
        await walkIn(context, step, request.steps);
      } finally {
        await context.close();
      }
    } catch (e) {
      code = 1;
      send({ err: e.message + '\n' });
    } finally {
      console.log = print;
      current = null;
    }
    socket.end(JSON.stringify({ exit: code }) + '\n');
  };
  let turn = Promise.resolve();
  const server = net.createServer((socket) => {
    let text = '';
    socket.setEncoding('utf8');
    socket.on('error', () => {});
    socket.on('data', (data) => {
      if (text === null) return;
      text += data;
      const at = text.indexOf('\n');
      if (at < 0) return;
      const request = JSON.parse(text.slice(0, at));
      text = null;
      turn = turn.then(() => walkFor(request, socket));
    });
  });
  await new Promise((resolve, reject) => server.once('error', reject).listen(socketPath, resolve));
}

if (require.main === module && process.argv[2] === 'serve') {
  serve(process.argv[3]).catch((e) => {
    console.error(e.message);
    process.exit(1);
  });
}

module.exports = {
  base: 'http://127.0.0.1:8080/',
  limit,
  onePage,
  follow,
  run(step) {
    if (loading) {
      loading(step);
      return;
    }
    const steps = process.argv.slice(2);
    if (endpoint) {
      handOver(require.main.filename, steps);
      return;
    }
    walkAlone(step, steps).catch((e) => {
      console.error(e.message);
      process.exit(1);
    });
  },
};
