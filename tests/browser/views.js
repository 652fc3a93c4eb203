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
const { base, limit, onePage, follow, run } = require('./board_chromium');

run(async (page, name, [a]) => {
  if (name === 'open') {
    await page.goto(base + 'nrvstatus.cgi?' + a);
    console.log('url ' + page.url());
  } else if (name === 'tab') {
    // The cooling page refreshes itself: the tab's own page, not a refresh.
    await follow(page, `#devices td:nth-child(${a}) a`);
    console.log('url ' + page.url());
    console.log('device ' + (await onePage(page, () => page.textContent('#device'))).trim());
  } else if (name === 'layout') {
    const [horizontal, cells] = await onePage(page, async () => [
      await page.$$eval('#sensors[data-layout="horizontal"]', (s) => s.length > 0),
      await page.$$eval('td.WL_HORIZONTAL', (c) => c.length),
    ]);
    console.log('layout ' + (horizontal ? 'horizontal' : 'vertical'));
    console.log('cells ' + cells);
  } else if (name === 'togglelayout') {
    await follow(page, '#layout');
    console.log('url ' + page.url());
  } else if (name === 'tagname') {
    await page.fill('input[name="p2113"]', a);
    const [answer] = await Promise.all([page.waitForNavigation(), page.click('input[name="ok"]')]);
    console.log('url ' + page.url());
    // The wait page goes on by itself after its few seconds, whenever a read
    // of it would come: its delay as it arrived.
    const delay = /<span id="delay">([^<]*)<\/span>/.exec(await answer.text());
    console.log('wait ' + (delay ? delay[1].trim() : '-'));
  } else if (name === 'waitdone') {
    await page.waitForURL(/nrvstatus\.cgi\?173/, { timeout: limit(15000) });
    console.log('url ' + page.url());
    console.log('field ' + (await onePage(page, () => page.inputValue('input[name="p2113"]'))));
  } else if (name === 'reload') {
    await page.reload();
  } else if (name === 'door') {
    const [states, picture] = await onePage(page, async () => {
      const row = page.locator(`#door${a}`);
      return [await row.locator('span.value').allTextContents(), await row.locator('img').first().getAttribute('src')];
    });
    console.log('door ' + states.map((t) => t.trim()).join('|') + '|' + picture);
  } else if (name === 'visible') {
    console.log('visible ' + a + ' ' + ((await onePage(page, () => page.isVisible(a))) ? 'yes' : 'no'));
  } else if (name === 'shot') {
    const heading = await onePage(page, async () => {
      await page.screenshot({ path: a, fullPage: true });
      const h1 = await page.$$eval('h1', (hs) => (hs.length ? hs[0].textContent.trim() : null));
      return h1 === null ? page.title() : h1;
    });
    console.log('shot ' + a + ' ' + heading);
  } else {
    throw new Error('unknown step ' + name);
  }
});
