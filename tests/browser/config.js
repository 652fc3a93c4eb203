// Walks the configuration pages in Debian's chromium through the board's web
// server and prints one line per finding:
//   session <n> | title <text> | tabs <count> | text <body text>
//   tab <n> <url|wrong-url:URL> <class of the clicked tab> <item field p021 or -> <hash of the form's text>
//   field <name> <value> | shot <file> | summary <first line> | <n> tabs | name field "<p020>"
// Usage: node config.js STEP...   steps: login (as the administrator),
// open:<page+unit+sub> (page 47 of the session just signed in),
// tabs (click every tab of the page in turn), text, field:<name>, shot:<file>,
// summary.
const crypto = require('crypto');
const { base, limit, onePage, run } = require('./board_chromium');

let slotSession = '';

async function tabLinks(page) {
  return onePage(page, () => page.$$eval('td > a[href*="nrvget.cgi?47"]', (as) => as.map((a) => a.getAttribute('href'))));
}

run(async (page, name, [a]) => {
  if (name === 'login') {
    await page.goto(base + 'nrvlogin.cgi?0110101000000000000');
    await page.fill('#user', 'admin');
    await page.fill('#pass', 'pelvo');
    await Promise.all([page.waitForURL(/nrvstatus\.cgi\?/, { timeout: limit(30000) }), page.click('#login')]);
    slotSession = page.url().slice(-12);
    console.log('session ' + slotSession);
  } else if (name === 'open') {
    await page.goto(base + 'nrvget.cgi?' + a + slotSession);
    console.log('title ' + (await onePage(page, () => page.title())));
    console.log('tabs ' + (await tabLinks(page)).length);
  } else if (name === 'tabs') {
    const links = await tabLinks(page);
    for (let i = 0; i < links.length; i++) {
      const href = links[i];
      await Promise.all([page.waitForNavigation(), page.click(`td > a[href="${href}"]`)]);
      const urlOk = page.url().endsWith(href.replace(/^\/?/, '/')) || page.url().endsWith(href);
      const [cls, item, form] = await onePage(page, async () => [
        await page.$$eval(`td > a[href="${href}"]`, (els) => (els.length ? els[0].parentElement.className : 'none')),
        await page.$$eval('input[name="p021"]', (els) => (els.length ? els[0].value : '-')),
        await page.innerText('form'),
      ]);
      const rows = crypto.createHash('md5').update(form).digest('hex').slice(0, 8);
      console.log(`tab ${i + 1} ${urlOk ? 'url' : 'wrong-url:' + page.url()} ${cls} ${item} ${rows}`);
    }
  } else if (name === 'summary') {
    const [body, tabs, field] = await onePage(page, async () => [
      await page.innerText('body'),
      (await tabLinks(page)).length,
      await page.$$eval('input[name="p020"]', (els) => (els.length ? els[0].value : '-')),
    ]);
    const first = body.split('\n').map((t) => t.trim()).find((t) => t) || '';
    console.log(`summary ${first} | ${tabs} tabs | name field "${field.trim()}"`);
  } else if (name === 'text') {
    console.log('text ' + (await onePage(page, () => page.innerText('body'))).replace(/\s+/g, ' '));
  } else if (name === 'field') {
    console.log('field ' + a + ' ' + (await onePage(page, () => page.inputValue(`input[name="${a}"]`))));
  } else if (name === 'shot') {
    await onePage(page, () => page.screenshot({ path: a, fullPage: true }));
    console.log('shot ' + a);
  } else {
    throw new Error('unknown step ' + name);
  }
});
