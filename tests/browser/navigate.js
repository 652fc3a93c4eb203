// Walks the pages in Debian's chromium the way an operator does: signs in
// through the form, then only clicks links. From the overview it opens each
// unit's status page and from there every configuration page its navigation
// line offers, going back to the overview through the pages' own links (from
// the central unit's page by its way back first); it ends with the sign-out.
// Prints one line per page and saves a screenshot of
// each into the folder given:
//   page <name> <query> <h1 text> | title <name> <title> | nav <name> <ids of the navigation line> |
//   words <name> <the navigation line's text> | signed-out <message>
// Usage: node navigate.js <user> <password> <screenshot folder> <prefix>
const path = require('path');
const { base, limit, run } = require('./board_chromium');

const targets = ['config', 'access', 'combinations', 'logic', 'central'];
const seen = new Set();

// Clicks selector and waits until the address is the link's own; the pages
// refresh themselves, so a click that a refresh got ahead of is made again.
async function follow(page, selector) {
  for (let attempt = 1; ; attempt++) {
    try {
      const href = await page.getAttribute(selector, 'href');
      const want = href.replace(/^\//, '');
      await Promise.all([page.waitForURL((u) => u.href.endsWith(want), { timeout: limit(15000) }), page.click(selector)]);
      // A page that only forwards (the rack controller's configuration) is followed to its end.
      for (let i = 0; i < 150 && page.url().endsWith(want); i++) {
        const html = await page.content().catch(() => 'content="0;');
        if (!html.includes('content="0;')) break;
        await page.waitForTimeout(100);
      }
      return;
    } catch (e) {
      if (attempt === 3) throw e;
    }
  }
}

async function record(page, name, dir, prefix) {
  await page.waitForLoadState('domcontentloaded');
  const query = page.url().replace(/^.*\?/, '');
  const h1 = await page.$eval('h1', (h) => h.textContent.replace(/\s+/g, ' ').trim()).catch(() => '-');
  console.log(`page ${name} ${query} ${h1 || '-'}`);
  console.log(`title ${name} ${await page.title()}`);
  const nav = await page.$$eval('#nav a', (as) => as.map((a) => a.id)).catch(() => []);
  if (nav.length) {
    console.log(`nav ${name} ${nav.join(' ')}`);
    console.log(`words ${name} ${(await page.innerText('#nav')).replace(/\s+/g, ' ').trim()}`);
  }
  await page.screenshot({ path: path.join(dir, `${prefix}-${name}.png`), fullPage: true });
}

run(async (page, name, [user, password, dir, prefix]) => {
  if (name !== 'walk') throw new Error('unknown step ' + name);
  await page.goto(base + 'nrvlogin.cgi?0110101000000000000');
  await page.fill('#user', user);
  await page.fill('#pass', password);
  await Promise.all([page.waitForURL(/nrvstatus\.cgi\?/, { timeout: limit(30000) }), page.click('#login')]);
  await page.waitForSelector('#units');
  await record(page, 'overview', dir, prefix);
  const units = await page.$$eval('#units tr.unit td.name a', (as) => as.length);
  for (let i = 0; i < units; i++) {
    const rows = await page.$$('#units tr.unit td.name a');
    const href = await rows[i].getAttribute('href');
    const kind = href.slice(href.indexOf('?') + 1, href.indexOf('?') + 4);
    const at = `unit${i + 1}-${kind}`;
    // By selector, not by handle: the overview refreshes itself and a handle goes stale.
    const row = `#units tr.unit td.name a[href="${href}"]`;
    await follow(page, row);
    await record(page, at, dir, prefix);
    const offered = await page.$$eval('#nav a', (as) => as.map((a) => a.id));
    for (const target of targets) {
      if (!offered.includes(target)) continue;
      // The pages of no unit once; each unit's own pages for each unit.
      const key = target === 'logic' || target === 'central' ? target : `${at}-${target}`;
      if (seen.has(key)) continue;
      seen.add(key);
      await follow(page, `#nav a#${target}`);
      await record(page, key, dir, prefix);
      if (target === 'central') {
        // Its way back leads to the supply units' page.
        await follow(page, '#back');
        await record(page, 'central-back', dir, prefix);
      }
      await follow(page, '#home');
      await page.waitForSelector('#units');
      await follow(page, row);
    }
    await follow(page, '#nav a#home');
    await page.waitForSelector('#units');
  }
  await Promise.all([page.waitForURL(/nrvlogin\.cgi\?/), page.click('#nav a#signout')]);
  console.log('signed-out ' + (await page.textContent('#message')));
});
