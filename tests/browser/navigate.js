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
const { base, limit, onePage, follow, run } = require('./board_chromium');

const targets = ['config', 'access', 'combinations', 'logic', 'central'];
const seen = new Set();

async function record(page, name, dir, prefix) {
  // The page's lines and its screenshot from one page (the status pages refresh themselves).
  const lines = await onePage(page, async () => {
    const query = page.url().replace(/^.*\?/, '');
    const h1 = await page.$$eval('h1', (hs) => (hs.length ? hs[0].textContent.replace(/\s+/g, ' ').trim() : '-'));
    const found = [`page ${name} ${query} ${h1 || '-'}`, `title ${name} ${await page.title()}`];
    const nav = await page.$$eval('#nav a', (as) => as.map((a) => a.id));
    if (nav.length) {
      found.push(`nav ${name} ${nav.join(' ')}`);
      found.push(`words ${name} ${(await page.innerText('#nav')).replace(/\s+/g, ' ').trim()}`);
    }
    // JPEG: a whole page's PNG costs the browser as much again as the walk.
    await page.screenshot({ path: path.join(dir, `${prefix}-${name}.jpg`), fullPage: true, type: 'jpeg', quality: 80 });
    return found;
  });
  for (const l of lines) console.log(l);
}

run(async (page, name, [user, password, dir, prefix]) => {
  if (name !== 'walk') throw new Error('unknown step ' + name);
  await page.goto(base + 'nrvlogin.cgi?0110101000000000000');
  await page.fill('#user', user);
  await page.fill('#pass', password);
  await Promise.all([page.waitForURL(/nrvstatus\.cgi\?/, { timeout: limit(30000) }), page.click('#login')]);
  await page.waitForSelector('#units');
  await record(page, 'overview', dir, prefix);
  const unitLinks = () => onePage(page, () => page.$$eval('#units tr.unit td.name a', (as) => as.map((a) => a.getAttribute('href'))));
  const units = (await unitLinks()).length;
  for (let i = 0; i < units; i++) {
    const href = (await unitLinks())[i];
    const kind = href.slice(href.indexOf('?') + 1, href.indexOf('?') + 4);
    const at = `unit${i + 1}-${kind}`;
    // By selector, not by handle: the overview refreshes itself and a handle goes stale.
    const row = `#units tr.unit td.name a[href="${href}"]`;
    await follow(page, row);
    await record(page, at, dir, prefix);
    const offered = await onePage(page, () => page.$$eval('#nav a', (as) => as.map((a) => a.id)));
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
  console.log('signed-out ' + (await onePage(page, () => page.textContent('#message'))));
});
