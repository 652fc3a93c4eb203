// Walks the views of the other unit kinds in Debian's chromium through the
// board's web server and prints one line per finding:
//   url <url> | device <name> | layout <vertical|horizontal> | wait <seconds> | field <value> | door <...>
// Usage: node views.js STEP...   steps: open:<query>, tab:<n> (click cooling
// device tab n), layout (print the wireless-32 layout), togglelayout (click
// the layout switch), tagname:<text> (fill the tag name and send the detail
// form), waitdone (wait for the wait page's own redirect), reload, door:<n>
// (door n of the access page: "door <door state>|<lock state>|<door picture>"),
// visible:<selector> ("visible <selector> yes|no"), shot:<file> (a
// screenshot of the whole page, "shot <file> <h1 text>").
const { base, limit, run } = require('./board_chromium');

run(async (page, name, [a]) => {
  if (name === 'open') {
    await page.goto(base + 'nrvstatus.cgi?' + a);
    console.log('url ' + page.url());
  } else if (name === 'tab') {
    await Promise.all([page.waitForNavigation(), page.click(`#devices td:nth-child(${a}) a`)]);
    console.log('url ' + page.url());
    console.log('device ' + (await page.textContent('#device')).trim());
  } else if (name === 'layout') {
    const horizontal = await page.$('#sensors[data-layout="horizontal"]');
    console.log('layout ' + (horizontal ? 'horizontal' : 'vertical'));
    console.log('cells ' + (await page.$$eval('td.WL_HORIZONTAL', (c) => c.length)));
  } else if (name === 'togglelayout') {
    await Promise.all([page.waitForNavigation(), page.click('#layout')]);
    console.log('url ' + page.url());
  } else if (name === 'tagname') {
    await page.fill('input[name="p2113"]', a);
    await Promise.all([page.waitForNavigation(), page.click('input[name="ok"]')]);
    console.log('url ' + page.url());
    console.log('wait ' + (await page.textContent('#delay')).trim());
  } else if (name === 'waitdone') {
    await page.waitForURL(/nrvstatus\.cgi\?173/, { timeout: limit(15000) });
    console.log('url ' + page.url());
    console.log('field ' + (await page.inputValue('input[name="p2113"]')));
  } else if (name === 'reload') {
    await page.reload();
  } else if (name === 'door') {
    const row = page.locator(`#door${a}`);
    const states = await row.locator('span.value').allTextContents();
    const picture = await row.locator('img').first().getAttribute('src');
    console.log('door ' + states.map((t) => t.trim()).join('|') + '|' + picture);
  } else if (name === 'visible') {
    console.log('visible ' + a + ' ' + ((await page.isVisible(a)) ? 'yes' : 'no'));
  } else if (name === 'shot') {
    await page.screenshot({ path: a, fullPage: true });
    const heading = await page.$('h1');
    console.log('shot ' + a + ' ' + (heading ? (await heading.textContent()).trim() : await page.title()));
  } else {
    throw new Error('unknown step ' + name);
  }
});
