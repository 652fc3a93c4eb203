// Walks the pages in Debian's chromium the way an operator does: signs in
// through the form, then only clicks links. From the overview it opens each
// unit's status page and from there every configuration page its navigation
// line offers, going back to the overview through the pages' own links (from
// the central unit's page by its way back first); it ends with the sign-out.
// On the first unit page it waits for the page's own refresh and goes Back;
// a wireless unit's cooling-device page is visited from its unit page.
// Prints one line per page and saves a screenshot of each into the folder
// given:
//   page <name> <query> <h1 text> | title <name> <title> | nav <name> <ids of the navigation line> |
//   words <name> <the navigation line's text> | signed-out <message> |
//   colour <name> <text colour> <what lies under it: colours and pictures, by commas> <the text> |
//   history <entries before the refresh> <after it> <query of the page Back led to> |
//   table <name> <n>#<id or class> <rendered width> <its frame> | title-row <name> <height of the name field's row>
// Usage: node navigate.js <user> <password> <screenshot folder> <prefix>
const path = require('path');
const { base, limit, onePage, follow, run } = require('./board_chromium');

const targets = ['config', 'access', 'combinations', 'logic', 'central'];
const seen = new Set();

// Runs in the page: each text shown, as "<colour> <under> <text>" once per
// colour pair. Under it is what the nearest ancestors paint: their pictures
// (file names) down to the first background colour (the canvas is white).
function textColours() {
  const hex = (c) => {
    const m = /rgba?\(([^)]*)\)/.exec(c);
    if (!m) return null;
    const [r, g, b, a] = m[1].split(',').map(Number);
    if (a === 0) return null;
    return '#' + [r, g, b].map((v) => v.toString(16).padStart(2, '0')).join('');
  };
  const under = (el) => {
    const found = [];
    for (let e = el; e; e = e.parentElement) {
      const s = getComputedStyle(e);
      for (const m of s.backgroundImage.matchAll(/url\("?([^")]*)"?\)/g)) found.push(m[1].replace(/^.*\//, ''));
      const colour = hex(s.backgroundColor);
      if (colour) return found.concat(colour);
    }
    return found.concat('#ffffff');
  };
  const shown = (el) => {
    const s = getComputedStyle(el);
    return s.visibility === 'visible' && el.getClientRects().length > 0;
  };
  const pairs = new Map();
  const add = (el, text) => {
    const key = `${hex(getComputedStyle(el).color)} ${under(el).join(',')}`;
    if (!pairs.has(key)) pairs.set(key, text.replace(/\s+/g, ' ').trim().slice(0, 40));
  };
  const texts = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let n; (n = texts.nextNode()); ) {
    const el = n.parentElement;
    if (n.textContent.trim() && !el.closest('script, style, noscript, option') && shown(el)) add(el, n.textContent);
  }
  // What the fields and buttons show; a disabled one is not to be read.
  for (const el of document.querySelectorAll('input:not([type=hidden]):not([type=checkbox]):not([type=radio]), select, textarea')) {
    if (!el.disabled && shown(el) && el.value.trim()) add(el, el.value);
  }
  return [...pairs].map(([key, text]) => `${key} ${text}`);
}

// Runs in the page: each table shown, as "<n>#<id or class> <width> <frame>": its
// rendered width, and the frame it is to keep to: the least of the width it
// declares, those of the tables it stands in, the cell it stands in, and the
// page's own (the widest width a table of the page declares, at least 480).
function tableWidths() {
  const tables = [...document.querySelectorAll('table')];
  const declared = (t) => (/^\d+$/.test(t.getAttribute('width') || '') ? Number(t.getAttribute('width')) : Infinity);
  const page = Math.max(480, ...tables.map(declared).filter(Number.isFinite));
  const found = [];
  tables.forEach((t, i) => {
    if (!t.getClientRects().length) return;
    let frame = Math.min(page, declared(t));
    for (let e = t.parentElement; e; e = e.parentElement) if (e.tagName === 'TABLE') frame = Math.min(frame, declared(e));
    const cell = t.parentElement.closest('td');
    if (cell) {
      const s = getComputedStyle(cell);
      frame = Math.min(frame, cell.getBoundingClientRect().width - parseFloat(s.paddingLeft) - parseFloat(s.paddingRight));
    }
    const width = t.getBoundingClientRect().width;
    found.push(`${i}#${t.id || t.className.replace(/ /g, '.') || '-'} ${width.toFixed(1)} ${frame.toFixed(1)}`);
  });
  return found;
}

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
    for (const c of await page.evaluate(textColours)) found.push(`colour ${name} ${c}`);
    for (const t of await page.evaluate(tableWidths)) found.push(`table ${name} ${t}`);
    const rows = await page.$$eval('input[name=p020], input[name=p041]', (fs) => fs.map((f) => f.closest('tr').getBoundingClientRect().height));
    if (rows.length) found.push(`title-row ${name} ${rows[0]}`);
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
    // Read before the page's refresh, 10 s after it loaded.
    const from = page.url();
    const before = await page.evaluate(() => history.length);
    await record(page, at, dir, prefix);
    if (i === 0) {
      // The page's own refresh takes its place in the history: Back leads to the overview.
      await page.waitForURL((u) => u.href !== from, { timeout: limit(30000) });
      await page.waitForLoadState('load');
      const after = await page.evaluate(() => history.length);
      await page.goBack();
      console.log(`history ${before} ${after} ${page.url().replace(/^.*\?/, '')}`);
      await page.waitForSelector('#units');
      await follow(page, row);
    }
    // A wireless unit's cooling device has a page of its own (its tabs in our colours).
    const device = 'a[href^="nrvstatus.cgi?131"]';
    if (await onePage(page, () => page.$$eval(device, (as) => as.length))) {
      await follow(page, device);
      await record(page, `${at}-devices`, dir, prefix);
      await follow(page, '#nav a#home');
      await page.waitForSelector('#units');
      await follow(page, row);
    }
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
