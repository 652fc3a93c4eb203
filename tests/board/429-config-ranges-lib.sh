# Helpers of the range scenarios (sourced, not a scenario of its own): every
# number field of every unit page that prints a range, posted by the
# administrator at both ends of that range and one step past each, in
# Celsius and in Fahrenheit; and a value off a field's step, told as stored
# otherwise. The sweep reads and posts the pages as a browser does, but
# starts the page program itself as the web server would (the request in
# its CGI environment, the body on standard input): what its rows judge is
# the pages' and appliers' arithmetic, and the server's part, a third of the
# work of some thousand requests, is the other web scenarios' to judge.
# NRV_SWEEP_SAMPLE=N sweeps one field of every Nth page only, reading no
# other (the sanitizer build's share: each of its page programs' starts is
# costly).
. "$(dirname "${BASH_SOURCE[0]}")/439-config-post-lib.sh"

# The parts a run sweeps: the scenario's arguments, all four units without
# any (a sweep runs in parts side by side). A part is a unit ("2") or some of
# its pages by sub-index ("2:1-9"). sweeping UNIT: the run holds the unit
# whole or its part from page 1, which takes the unit's own cases.
sweep_units=${*:-1 2 3 4}
sweeping() { [[ " $sweep_units " == *" $1 "* || " $sweep_units " == *" $1:1-"* ]]; }

# ranges_board SCENARIO UNIT:TYPE...: the board of the scenario with its
# units set up, the pages with actions.
ranges_board() {
  start_live
  play "$@"
  nrvseg set general_settings+5 u8 1 >/dev/null
}

# sweep_ranges PART...: the sweep over the pages of each part, first in
# Celsius, then in Fahrenheit; fails with every field that was refused at an
# end of its printed range, taken one step past it, or stored elsewhere.
sweep_ranges() {
  local out
  out=$(python3 - "$live_session" "$@" <<'PY'
import html, os, re, subprocess, sys, urllib.parse

session = int(sys.argv[1])
# A part: "UNIT" for all of the unit's pages, "UNIT:FIRST-LAST" for those
# with sub-indices FIRST to LAST.
parts = []
for arg in sys.argv[2:]:
    unit, _, subs = arg.partition(":")
    first, _, last = subs.partition("-")
    parts.append((int(unit), int(first or 1), int(last or 99)))
ADMIN = 17
STAMP = "p999"
HOST = "127.0.0.1:8080"
EMULATOR = os.environ.get("NRV_EMULATOR", "").split()
SAMPLE = max(1, int(os.environ.get("NRV_SWEEP_SAMPLE") or 1))
# Limits of one row keep their order: the others are posted with the tested
# value, held within their own ranges.
ROWS = [(23, 24, 25), (104, 105, 106), (164, 165, 166), (100, 101), (120, 121), (160, 161), (162, 163)]
RANGED = re.compile(r'name="p(\d+)" size=\d+ maxlength=\d+ value="([^"]*)"> <b>[^<]*</b> '
                    r'<small>\[Range: (-?\d+(?:\.\d)?)\.\.\.(-?\d+(?:\.\d)?)')
failures, tried, fahrenheit, pages = [], 0, False, 0


def sampled():
    global pages
    pages += 1
    return (pages - 1) % SAMPLE == 0


class PageFailed(Exception):
    pass


def request(page, unit, sub, body=None):
    """nrvget's answer (headers and page), started as the web server starts a CGI program."""
    query = "%02d%02d%02d%02d%010d" % (page, unit, sub, ADMIN, session)
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "GATEWAY_INTERFACE": "CGI/1.1",
           "SERVER_PROTOCOL": "HTTP/1.1", "REQUEST_SCHEME": "http", "HTTP_HOST": HOST,
           "REMOTE_ADDR": "127.0.0.1", "QUERY_STRING": query, "REQUEST_METHOD": "GET"}
    # No leak scan at the page program's exit in a sanitizer build: it is two
    # thirds of a start, and on a loaded machine its stop of the process waits
    # its turn many times over (the other web scenarios keep it).
    env["ASAN_OPTIONS"] = ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"), "detect_leaks=0"]))
    if body is not None:
        env.update(REQUEST_METHOD="POST", CONTENT_LENGTH=str(len(body)), HTTP_ORIGIN="http://" + HOST,
                   CONTENT_TYPE="application/x-www-form-urlencoded")
    run = subprocess.run(EMULATOR + ["./nrvget.cgi", query], cwd="/home/hb2/web", env=env, input=body or b"",
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    if run.returncode != 0:
        raise PageFailed("nrvget %s%s ended with %d: %s" % (query, " (post)" if body is not None else "",
                                                            run.returncode, run.stderr.decode("utf-8", "replace")))
    return run.stdout.decode("utf-8", "replace")


def get(unit, sub):
    return request(47, unit, sub)


def post(unit, sub, pairs):
    return request(67, unit, sub, urllib.parse.urlencode(pairs).encode())


def attributes(tag):
    return {m.group(1).lower(): html.unescape((m.group(2) or "").strip('"'))
            for m in re.finditer(r'(\w+)(?:=("[^"]*"|[^\s>]+))?', tag)}


def form_pairs(page):
    """The pairs a browser posts for the page's form as it stands, the OK button last."""
    form = page[page.find("<form"):page.find("</form>")]
    pairs = []
    for m in re.finditer(r'<input ([^>]*)>|<select ([^>]*)>(.*?)</select>', form, re.S):
        if m.group(1) is not None:
            a = attributes(m.group(1))
            kind = a.get("type", "text")
            if "name" not in a or kind in ("submit", "reset", "button"):
                continue
            if kind in ("radio", "checkbox") and "checked" not in a:
                continue
            pairs.append((a["name"], a.get("value", "")))
        else:
            a = attributes(m.group(2))
            chosen = re.search(r'<option selected value="([^"]*)"', m.group(3))
            if chosen:
                pairs.append((a["name"], chosen.group(1)))
    return pairs + [("ok", "OK")]


def number(text):
    return float(text.replace(",", "."))


def note(page, field):
    m = re.search(r'id="refused-p%.3u">([^<]*)' % field, page)
    return m.group(1) if m else ""


def shown(page, field):
    m = re.search(r'name="p%.3u" size=\d+ maxlength=\d+ value="([^"]*)"' % field, page)
    return m.group(1) if m else None


def verdict(page):
    """What the answer said of the post as a whole, and its notes: a failure's evidence."""
    words = [w for w in ("Saved.", "Nothing of this form was taken", "already stand", "busy") if w in page]
    notes = re.findall(r'id="refused-(p\d+)">([^<]*)', page)
    return "; ".join(words + ["%s: %s" % n for n in notes]) or "no word of the post"


def sweep_page(unit, sub, page, read, where):
    """page: the page as read (read() reads it afresh). Each post is made from
    the answer of the one before: it is the page as it stands after the post."""
    global tried
    ranges = {int(f): (lo, hi) for f, _, lo, hi in RANGED.findall(page)}
    fields = list(ranges.items())
    if SAMPLE > 1 and fields:
        # One field of a sampled page, another on each: a device's page has dozens.
        fields = [fields[pages // SAMPLE % len(fields)]]
    for field, (lo, hi) in fields:
        step = 0.1 if "." in lo + hi else 1
        text = (lambda x: "%.1f" % x) if step < 1 else (lambda x: "%d" % round(x))
        low, high = number(lo), number(hi)
        row = next((r for r in ROWS if field in r), (field,))
        for value, inside in ((low, True), (high, True), (low - step, False), (high + step, False)):
            if shown(page, field) is None:
                page = read()
            if shown(page, field) is None:
                failures.append("%s p%.3u: the field is gone from the page" % (where, field))
                break
            posted = {}
            for other in row:
                if other in ranges:
                    o_lo, o_hi = (number(x) for x in ranges[other])
                    posted["p%.3u" % other] = text(value if other == field else min(max(value, o_lo), o_hi))
            # Without the form's stamp, as a script posts: a row judges the
            # range's arithmetic alone; the stamp has scenarios of its own.
            pairs = [(n, posted.get(n, v)) for n, v in form_pairs(page) if n != STAMP]
            answer = post(unit, sub, pairs)
            tried += 1
            said = note(answer, field)
            what = "%s p%.3u=%s [%s...%s]" % (where, field, text(value), lo, hi)
            if inside:
                if said.startswith("Not taken"):
                    failures.append("%s: refused at the end of its range: %s" % (what, said))
                elif not said.startswith("Stored as") and number(shown(answer, field) or "nan") != number(text(value)):
                    failures.append("%s: the page shows %s after the post" % (what, shown(answer, field)))
                elif said and not (fahrenheit and value == low and said.startswith("Stored as %d:" % (low + 1))):
                    failures.append("%s: %s" % (what, said))
            elif "outside the range" not in said:
                failures.append("%s: taken one step past its range (%s; the page: %s)" % (what, said or "no note", verdict(answer)))
            page = answer


INFO = [("info", "x")]


def info_view(unit, sub):
    """The page's information view: a read of the page leaves it."""
    get(unit, sub)
    return post(unit, sub, INFO)


def unit_pages(unit):
    """The unit's pages reached from its first by links (a page of many
    devices by a device list): sub-indices, devices."""
    seen, todo = set(), [1]
    list_sub = None
    while todo:
        sub = todo.pop(0)
        if sub in seen:
            continue
        seen.add(sub)
        page = get(unit, sub)
        for u, s in re.findall(r'nrvget\.cgi\?47(\d\d)(\d\d)', page):
            if int(u) != unit:
                continue
            if int(s) & 0x40:
                list_sub = int(s)
            elif int(s) not in seen:
                todo.append(int(s))
    devices = ["0"]
    if list_sub:
        devices = re.findall(r'<option\s+(?:selected\s+)?value="(\d+)"', get(unit, list_sub)) or devices
        # A cooling device's four tabs are reached under the sub-index of any
        # device (the status pages link them so): each shows the same slot.
        seen |= set(range(1, 4 * len(devices) + 1))
    return sorted(seen), list_sub, devices


def sweep_unit(unit, first, last, subs, list_sub, devices):
    for device in devices:
        if list_sub:
            post(unit, list_sub, [("p110", device), ("ok", "OK")])
        for sub in subs:
            if not first <= sub <= last:
                continue
            where = "unit %d page %d device %s" % (unit, sub, device)
            page = None
            if sampled():
                page = get(unit, sub)
                sweep_page(unit, sub, page, lambda: get(unit, sub), where)
            # The read or the posts just before leave the page in its normal
            # view: the button alone turns it to the information view.
            if sampled() and 'name="info"' in (page or get(unit, sub)):
                sweep_page(unit, sub, post(unit, sub, INFO), lambda: info_view(unit, sub),
                           where + " (information view)")


posted = []
try:
    # Each unit's pages found once, for both passes.
    found = {unit: unit_pages(unit) for unit in sorted({unit for unit, _, _ in parts})}
    for scale in (0, 1):
        subprocess.run(EMULATOR + [os.environ["NRV_BIN"] + "/nrvseg", "set", "general_settings+1", "u8", str(scale)],
                       check=True, stdout=subprocess.DEVNULL)
        fahrenheit, tried = scale == 1, 0
        # Fahrenheit samples other pages than Celsius.
        pages = SAMPLE // 2 if fahrenheit else 0
        for unit, first, last in parts:
            sweep_unit(unit, first, last, *found[unit])
        posted.append(tried)
        print("posts %d in %s%s" % (tried, "Fahrenheit" if fahrenheit else "Celsius",
                                    " (a field of every %dth page)" % SAMPLE if SAMPLE > 1 else ""))
        if failures:
            break
except PageFailed as e:
    failures.append(str(e))
# Every part posts in both passes; a sample may miss each range of a few
# pages in one of them.
if not failures and (0 in posted if SAMPLE == 1 else sum(posted) == 0):
    failures.append("nothing posted")
for line in failures:
    print(("Fahrenheit: " if fahrenheit else "Celsius: ") + line)
sys.exit(1 if failures else 0)
PY
  ) || fail "the range sweep of $*:"$'\n'"$out"
  echo "$out"
  nrvseg set general_settings+1 u8 0 >/dev/null
}

# stored_as UNIT SUB FORM FIELD STORED: the post of FORM (with the page's own
# fields and the OK button) on the administrator's page SUB of UNIT is
# "Saved." and names FIELD as stored as STORED, beside it and on the line
# at the top.
stored_as() {
  local page
  page=$(cfg_post 67 "$1" "$2" "$admin_slot" "$3&ok=OK")
  case "$page" in *'id="done">Saved. Stored other than typed: <a href="#refused-p'"$4"'">'*) ;;
    *) fail "unit $1 page $2, $3: no \"Saved.\" naming p$4: $(grep -o 'id="done">[^/]*' <<<"$page")" ;; esac
  case "$page" in *'id="refused-p'"$4"'">Stored as '"$5"': '*) ;;
    *) fail "unit $1 page $2, $3: p$4 lacks \"Stored as $5\": $(grep -o "id=\"refused-p$4\">[^<]*" <<<"$page")" ;; esac
}
