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
  await Promise.all([page.waitForNavigation(), page.click(selector)]);
  console.log('url ' + page.url());
}

run(async (page, name, [a, b]) => {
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
    await page.clock.runFor(Number(a) * 1000);
    // A page that goes on does so at once; one that stays is given a moment.
    await page.waitForURL((u) => u.href !== before, { timeout: limit(3000) }).catch(() => {});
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
