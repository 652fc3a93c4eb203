// Walks the status pages in Debian's chromium through the board's web server
// and prints one line per finding for the scenario to check:
//   url <url> | title <h1> | row <name>|<type>|<state> | value <name>|<value> | message <text>
// Usage: node status.js STEP...   steps: login:<name>:<password>, open:<query>,
// reload, rows, values, signout, heading.
const fs = require('fs');
const os = require('os');
const path = require('path');
const { chromium } = require('playwright-core');

const base = 'http://127.0.0.1:8080/';

async function cells(page, selector) {
  return page.$$eval(selector, (rows) =>
    rows.map((r) => Array.from(r.querySelectorAll('td')).map((c) => c.textContent.trim()).join('|')));
}

async function main() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    // The board is the sandbox.
    args: ['--no-sandbox', '--disable-dev-shm-usage'],
    timeout: 30000,
  });
  try {
    const page = context.pages()[0] || (await context.newPage());
    page.setDefaultTimeout(15000);
    for (const step of process.argv.slice(2)) {
      const [name, a, b] = step.split(':');
      if (name === 'login') {
        await page.goto(base + 'nrvlogin.cgi?0110101000000000000');
        await page.fill('#user', a);
        await page.fill('#pass', b);
        await Promise.all([page.waitForURL(/nrvstatus\.cgi\?/), page.click('#login')]);
        await page.waitForSelector('#units');
        console.log('url ' + page.url());
      } else if (name === 'open') {
        await page.goto(base + 'nrvstatus.cgi?' + a);
        console.log('url ' + page.url());
      } else if (name === 'reload') {
        await page.reload();
      } else if (name === 'heading') {
        console.log('title ' + (await page.textContent('h1')).trim());
      } else if (name === 'rows') {
        for (const r of await cells(page, '#units tr.unit')) console.log('row ' + r.split('|').slice(1).join('|'));
      } else if (name === 'values') {
        for (const r of await cells(page, '#sensors tr')) {
          const c = r.split('|');
          console.log('value ' + c[1] + '|' + c[3]);
        }
      } else if (name === 'signout') {
        await Promise.all([page.waitForURL(/nrvlogin\.cgi\?/), page.click('#signout')]);
        console.log('url ' + page.url());
        console.log('message ' + (await page.textContent('#message')));
      } else {
        throw new Error('unknown step ' + step);
      }
    }
  } finally {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error(e.message);
  process.exit(1);
});
