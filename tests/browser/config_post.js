// Edits the configuration pages in Debian's chromium through the board's web
// server and prints one line per finding:
//   url <url> | value <field> <value>
// Usage: node config.js STEP...   steps: open:<query> (nrvget.cgi),
// fill:<field>:<text> (type into a text field of the form), ok (send the form
// with its OK button), value:<field> (the field's value as the page shows it).
const { base, run } = require('./board_chromium');

run(async (page, name, [a, b]) => {
  if (name === 'open') {
    await page.goto(base + 'nrvget.cgi?' + a);
    console.log('url ' + page.url());
  } else if (name === 'fill') {
    await page.fill(`input[name="${a}"]`, b);
  } else if (name === 'ok') {
    await Promise.all([page.waitForNavigation(), page.click('input[name="ok"]')]);
    console.log('url ' + page.url());
  } else if (name === 'value') {
    console.log('value ' + a + ' ' + (await page.inputValue(`input[name="${a}"]`)).trim());
  } else {
    throw new Error('unknown step ' + name);
  }
});
