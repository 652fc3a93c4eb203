// Walks the status pages in Debian's chromium through the board's web server
// and prints one line per finding for the scenario to check:
//   url <url> | title <h1> | row <name>|<type>|<state> | value <name>|<value> | message <text>
// Usage: node status.js STEP...   steps: login:<name>:<password>, open:<query>,
// reload, rows, values, signout, heading, watch (the overview's rows read
// without pause until the page has refreshed itself twice:
// "watched <refreshes> refreshes, rows <each count of rows seen>").
const { base, limit, onePage, run } = require('./board_chromium');

// The rows of one page that has finished loading (the pages refresh themselves).
async function cells(page, selector) {
  return onePage(page, () => page.$$eval(selector, (rows) =>
    rows.map((r) => Array.from(r.querySelectorAll('td')).map((c) => c.textContent.trim()).join('|'))));
}

run(async (page, name, [a, b]) => {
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
    console.log('title ' + (await onePage(page, () => page.textContent('h1'))).trim());
  } else if (name === 'rows') {
    for (const r of await cells(page, '#units tr.unit')) console.log('row ' + r.split('|').slice(1).join('|'));
  } else if (name === 'values') {
    for (const r of await cells(page, '#sensors tr')) {
      const c = r.split('|');
      console.log('value ' + c[1] + '|' + c[3]);
    }
  } else if (name === 'watch') {
    let refreshes = 0;
    const counted = (frame) => {
      if (frame === page.mainFrame()) refreshes++;
    };
    page.on('framenavigated', counted);
    const counts = new Set();
    const end = Date.now() + limit(60000);
    while (refreshes < 2 && Date.now() < end) counts.add((await cells(page, '#units tr.unit')).length);
    page.off('framenavigated', counted);
    console.log(`watched ${refreshes} refreshes, rows ${[...counts].join(' ')}`);
  } else if (name === 'signout') {
    await Promise.all([page.waitForURL(/nrvlogin\.cgi\?/), page.click('#signout')]);
    console.log('url ' + page.url());
    console.log('message ' + (await onePage(page, () => page.textContent('#message'))));
  } else {
    throw new Error('unknown step ' + name);
  }
});
