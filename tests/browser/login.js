// Walks the login pages in Debian's chromium through the board's web server
// and prints one line per step for the scenario to check:
//   title <text> | redirect <url> | signed-out <text> | message <text> | forged <url>
//   | back <url at the end> <times the overview was asked for again>
// Usage: node login.js STEP...   (steps: admin, user1, signout:<query>,
// message, forged:<query>, back: after admin, sign out by the navigation
// line's link and go back); the profile lives in a fresh folder under /tmp.
const { base, limit, run } = require('./board_chromium');

const users = { admin: ['admin', 'pelvo'], user1: ['nrv', 'tuk'] };

async function login(page, who) {
  await page.goto(base + 'nrvlogin.cgi?0110101000000000000');
  console.log('title ' + (await page.title()));
  await page.fill('#user', users[who][0]);
  await page.fill('#pass', users[who][1]);
  // The answer moves on to the status pages by itself.
  await Promise.all([page.waitForURL(/nrvstatus\.cgi\?/, { timeout: limit(15000) }), page.click('#login')]);
  console.log('redirect ' + page.url());
}

run(async (page, name, [arg]) => {
  if (name === 'admin' || name === 'user1') {
    await login(page, name);
  } else if (name === 'signout') {
    await page.goto(base + 'nrvlogin.cgi?' + arg);
    console.log('signed-out ' + (await page.textContent('#message')));
  } else if (name === 'message') {
    await page.goto(base + 'nrvlogin.cgi?0110101000000000000');
    console.log('message ' + (await page.textContent('#message')));
  } else if (name === 'forged') {
    // The status page's sign-out script moves the top window to the login form.
    await page.goto(base + 'nrvstatus.cgi?' + arg);
    await page.waitForURL(/nrvlogin\.cgi\?/, { timeout: limit(15000) });
    await page.waitForSelector('#user');
    console.log('forged ' + page.url());
  } else if (name === 'back') {
    // Back from the sign-out page must not show the last overview as if it
    // were live (the back/forward cache would): the browser asks again and
    // its ended session sends it to the login form.
    const overview = page.url();
    let asked = 0;
    page.on('request', (r) => {
      if (r.isNavigationRequest() && r.url() === overview) asked++;
    });
    await Promise.all([page.waitForURL(/nrvlogin\.cgi\?/), page.click('#nav a#signout')]);
    await page.goBack({ waitUntil: 'commit' });
    await page.waitForURL(/nrvlogin\.cgi\?011/, { timeout: limit(10000) }).catch(() => {});
    await page.waitForSelector('#user', { timeout: limit(10000) }).catch(() => {});
    console.log(`back ${page.url()} ${asked}`);
  } else {
    throw new Error('unknown step ' + name);
  }
});
