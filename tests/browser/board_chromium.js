// Debian's chromium, headless, on a fresh profile under /tmp, for the walks
// through the board's web server: runs step(page, name, args) for each
// command-line step "name:arg:arg" and ends the process with 1 on a failure.
const fs = require('fs');
const os = require('os');
const path = require('path');
const { chromium } = require('playwright-core');

// A wait that only guards against a hang, scaled with the machine as the
// scenarios' own are (sim/hang-limit exports the factor).
const factor = Math.max(1, parseInt(process.env.NRV_WAIT_FACTOR || '1', 10) || 1);
function limit(ms) {
  return ms * factor;
}

async function walk(step) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    // The board is the sandbox.
    args: ['--no-sandbox', '--disable-dev-shm-usage'],
    // Chromium as it ships: the library would switch its back/forward cache off.
    ignoreDefaultArgs: ['--disable-back-forward-cache'],
    timeout: limit(30000),
  });
  try {
    const page = context.pages()[0] || (await context.newPage());
    page.setDefaultTimeout(limit(15000));
    page.setDefaultNavigationTimeout(limit(15000));
    for (const s of process.argv.slice(2)) {
      const [name, ...args] = s.split(':');
      await step(page, name, args);
    }
  } finally {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

module.exports = {
  base: 'http://127.0.0.1:8080/',
  limit,
  run(step) {
    walk(step).catch((e) => {
      console.error(e.message);
      process.exit(1);
    });
  },
};
