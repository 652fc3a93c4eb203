// Edits the configuration pages in Debian's chromium through the board's web
// server and prints one line per finding:
//   url <url> | value <field> <value> | checked <field> <value> <0|1>
//   | body <text> | fetch <status> <text>
// Usage: node config_post.js STEP...   steps:
//   open:<query>            load nrvget.cgi?<query>
//   fill:<field>:<text>     type into a text field of the form
//   select:<field>:<value>  choose an option of a select
//   check:<field>:<value>   tick the box or radio <field> with that value
//   uncheck:<field>:<value> clear that box
//   ok                      send the form with its OK button
//   reset                   put the form back with its Reset button
//   back                    Back to the page before; then "back <url> <fresh|kept> <restored>":
//                           a document of its own there, or the one left, and
//                           the address of the last page the browser brought
//                           back from its back/forward cache ("none")
//   press:<button>          send the form with the named submit button
//   value:<field>           the field's value as the page shows it
//   checked:<field>:<value> whether that box or radio is ticked
//   body                    the page's text, on one line
//   fetch:<query>:<body>    post <body> to nrvget.cgi?<query> from the page,
//                           as a forged form would, and print the answer
//   clock                   the page's timers on a clock of the test's own (before open)
//   later:<seconds>         that clock moved on; then the address (url)
//   done                    the line under the heading that tells what a post did
//   note                    the page's note on its return to the overview
const { base, limit, onePage, run } = require('./board_chromium');

const box = (a, b) => `input[name="${a}"][value="${b}"]`;
const oneLine = (text) => text.replace(/\s+/g, ' ').trim();

async function send(page, selector) {
  // The document left is marked: Back tells it from a document of its own.
  await page.evaluate(() => {
    window.leftHere = true;
  });
  await Promise.all([page.waitForNavigation(), page.click(selector)]);
  console.log('url ' + page.url());
}

// After Back: the page's document once it is another than the one left
// ("fresh"), or "kept" when the one left is still there after the wait.
async function afterBack(page) {
  const end = Date.now() + limit(10000);
  while (Date.now() < end) {
    const fresh = await page.evaluate(() => !window.leftHere && document.readyState === 'complete').catch(() => false);
    if (fresh) return 'fresh';
    await page.waitForTimeout(100);
  }
  return 'kept';
}

let watching = false;

run(async (page, name, [a, b]) => {
  if (!watching) {
    watching = true;
    // Each document notes in the tab's session storage when the browser brings it back from its cache,
    // and in itself where it set out to go (the page's own return to the overview).
    await page.addInitScript(() => {
      addEventListener('pageshow', (e) => e.persisted && sessionStorage.setItem('restored', location.href));
      navigation.addEventListener('navigate', (e) => {
        window.goingTo = e.destination.url;
      });
    });
  }
  if (name === 'open') {
    await page.goto(base + 'nrvget.cgi?' + a);
    console.log('url ' + page.url());
  } else if (name === 'fill') {
    await page.fill(`input[name="${a}"]`, b);
  } else if (name === 'select') {
    await page.selectOption(`select[name="${a}"]`, b);
  } else if (name === 'check') {
    await page.check(box(a, b));
  } else if (name === 'uncheck') {
    await page.uncheck(box(a, b));
  } else if (name === 'ok') {
    await send(page, 'input[name="ok"]');
  } else if (name === 'reset') {
    await page.click('input[type="reset"]');
  } else if (name === 'back') {
    await page.goBack({ waitUntil: 'commit' });
    const how = await afterBack(page);
    const cached = await page.evaluate(() => sessionStorage.getItem('restored') || 'none');
    console.log(`back ${page.url()} ${how} ${cached}`);
  } else if (name === 'press') {
    await send(page, `input[type="submit"][name="${a}"]`);
  } else if (name === 'value') {
    console.log('value ' + a + ' ' + (await onePage(page, () => page.inputValue(`[name="${a}"]`))).trim());
  } else if (name === 'checked') {
    console.log(`checked ${a} ${b} ` + ((await onePage(page, () => page.isChecked(box(a, b)))) ? 1 : 0));
  } else if (name === 'body') {
    console.log('body ' + oneLine(await onePage(page, () => page.innerText('body'))));
  } else if (name === 'fetch') {
    const [status, text] = await page.evaluate(async ([url, data]) => {
      const r = await fetch(url, {
        method: 'POST',
        headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
        body: data,
      });
      return [r.status, await r.text()];
    }, [base + 'nrvget.cgi?' + a, b || '']);
    // The page's text: its body, without the head's title and script.
    const doc = text.replace(/^[\s\S]*?<body[^>]*>/i, '').replace(/<[^>]*>/g, ' ');
    console.log(`fetch ${status} ` + oneLine(doc));
  } else if (name === 'clock') {
    await page.clock.install();
  } else if (name === 'later') {
    const before = page.url();
    await page.evaluate(() => {
      window.goingTo = null;
    });
    await page.clock.runFor(Number(a) * 1000);
    // The page's timers ran in runFor: one that goes on has set out by now (or
    // has already gone), and is awaited; one that stays is not waited for.
    const going = await page.evaluate(() => window.goingTo).catch(() => 'replaced');
    if (going || page.url() !== before) await page.waitForURL((u) => u.href !== before, { timeout: limit(30000) });
    await page.waitForLoadState('domcontentloaded');
    console.log('url ' + page.url());
  } else if (name === 'done') {
    console.log('done ' + oneLine(await onePage(page, () => page.innerText('#done'))));
  } else if (name === 'note') {
    console.log('note ' + oneLine(await onePage(page, () => page.innerText('#returns'))));
  } else {
    throw new Error('unknown step ' + name);
  }
});
