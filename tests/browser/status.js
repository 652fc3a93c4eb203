// Walks the status pages in Debian's chromium through the board's web server
// and prints one line per finding for the scenario to check:
//   url <url> | title <h1> | row <name>|<type>|<state> | value <name>|<value> | message <text>
//   | back <url> <times it was asked for again> <the address of a new document there, or ->
// Usage: node status.js STEP...   steps: login:<name>:<password>, open:<query>,
// unit:<n> (the page of the overview's nth row), back, reload, rows, values,
// signout, heading, watch (the overview's rows read without pause until the
// page has refreshed itself twice: "watched <refreshes> refreshes, rows <each
// count of rows seen>").
const { base, limit, onePage, run } = require('./board_chromium');

// Every page the browser asked the server for, in order.
const asked = [];
let listening = false;

// The address of the page's document once it is another than the one marked
// when it was left; "-" when none came.
async function newDocument(page) {
  const end = Date.now() + limit(10000);
  while (Date.now() < end) {
    const fresh = await page.evaluate(() => !window.leftHere && document.readyState === 'complete').catch(() => false);
    if (fresh) return page.url();
    await page.waitForTimeout(100);
  }
  return '-';
}

// The rows of one page that has finished loading (the pages refresh themselves).
async function cells(page, selector) {
  return onePage(page, () => page.$$eval(selector, (rows) =>
    rows.map((r) => Array.from(r.querySelectorAll('td')).map((c) => c.textContent.trim()).join('|'))));
}

run(async (page, name, [a, b]) => {
  if (!listening) {
    listening = true;
    page.on('request', (r) => r.isNavigationRequest() && asked.push(r.url()));
  }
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
  } else if (name === 'unit') {
    // As its link leads there; the overview refreshes itself, and a refresh
    // that got ahead of the step is followed by another try.
    for (let attempt = 1; ; attempt++) {
      try {
        await page.waitForSelector('#units');
        const hrefs = await page.$$eval('#units tr.unit td.name a', (as) => as.map((l) => l.getAttribute('href')));
        await page.evaluate(() => {
          window.leftHere = true;
        });
        await page.goto(base + hrefs[a - 1]);
        break;
      } catch (e) {
        if (attempt === 3) throw e;
        await page.waitForLoadState('load').catch(() => {});
      }
    }
    console.log('url ' + page.url());
  } else if (name === 'back') {
    // The page Back returns to is asked for again, not shown as it was left.
    const from = asked.length;
    await page.goBack({ waitUntil: 'commit' });
    const url = page.url();
    console.log(`back ${url} ${asked.slice(from).filter((u) => u === url).length} ${await newDocument(page)}`);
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
