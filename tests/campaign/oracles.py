"""The oracles: what the runs of one case must not do. Each finding is (oracle, run, detail).

  crash         a signal, an exit status that is neither 0, 1 nor 2, or a sanitizer's report
  hang          the run outlived its timeout
  write         a file of the case changed (bytes or modification time), or a file appeared
  silent        a run that must report the damage ended 0 with nothing on standard error
  check-ok      --check called a case sound whose damage it must see
  changed       a run that does not read the damaged bytes gave other output than on the sound files
  records       a record number written that the table does not hold, a whole walk that ends sound
                without every record once, a record that changed with damage to another one, or
                output that does not parse
  threads       one thread and four gave different output, messages or exit
  message       a message that is not one of the engine's, a failure without one, a complaint about
                the options, or one that names only files other than the damaged one
  check-blames  --check found faults only in files other than the damaged one
"""

import csv
import io
import json
import re

from runs import RUN_BY_NAME

GROUPS = {
    "crash": "crashes", "hang": "hangs", "write": "writes",
    "silent": "silent wrong answers", "check-ok": "silent wrong answers", "changed": "silent wrong answers",
    "records": "silent wrong answers", "threads": "silent wrong answers",
    "message": "misleading messages", "check-blames": "misleading messages",
}

# The engine's error codes and their texts.
ENGINE_MESSAGES = {
    -10: "Closing File", -20: "Creating File", -30: "Determining File Length", -40: "Setting File Length",
    -50: "Locking File", -60: "Opening File", -70: "Reading File", -80: "Removing File", -90: "Renaming File",
    -100: "Seeking to File Position", -110: "Unlocking File", -120: "Writing to File",
    -200: "File is not a Data File", -210: "Unrecognized Field Name", -220: "Unrecognized Field Type",
    -230: "Record Length is too Large", -300: "Tag Entry Missing", -310: "Not a Correct Index File",
    -330: "Tag Name not Found", -340: "Unique Key Error", -400: "Comma or Bracket Expected",
    -410: "Expression not Complete", -420: "Data File Name not Located", -430: "Number of Parameters is Wrong",
    -440: "Overflow while Evaluating Expression", -450: "Right Bracket Missing",
    -460: "Sub-expression Type is Wrong", -470: "Unrecognized Function", -480: "Unrecognized Operator",
    -490: "Unrecognized Value", -500: "Unterminated String", -910: "Unexpected Information",
    -920: "Out of Memory", -930: "Unexpected New Call", -940: "Unexpected Parameter", -950: "Unexpected Result",
}

SANITIZER_MARKS = (b"AddressSanitizer", b"LeakSanitizer", b"UndefinedBehaviorSanitizer", b"runtime error:")
FILE_NAME = re.compile(r"([^\s/:]+\.(?:dbf|ntx|dbt|fpt|cgp))\b", re.IGNORECASE)
RECORD_RUNS = ("csv", "json", "index", "seek", "where", "threads1", "threads4")
CHECK_SUMMARY = re.compile(r"^(\S+): (?:table|index|memo)\b.*: (?:ok|(\d+) findings)$")


# The dump's own notice after the records: how many values held bytes the code page has no
# character for. It is no message about damage: the oracles judge what stands beside it.
UNDEFINED_BYTES_NOTICE = re.compile(rb"^vantorix-dump: \d+ values? held bytes that \S+ has no character for; [^\n]*\n?",
                                    re.MULTILINE)


# The dump's warning that the table's memo file is missing: a word about the damage, though no
# engine message.
MISSING_MEMO_WARNING = re.compile(rb"^vantorix-dump: The table's memo file [^\n]* is missing: its memo fields show no text\.\n?",
                                  re.MULTILINE)
# Bytes no terminal may get raw: control characters but the line feed, DEL, and C1 controls in UTF-8.
RAW_CONTROL = re.compile(rb"[\x00-\x09\x0b-\x1f\x7f]|\xc2[\x80-\x9f]")


def without_notices(err):
    return UNDEFINED_BYTES_NOTICE.sub(b"", err)


def without_warnings(err):
    return MISSING_MEMO_WARNING.sub(b"", without_notices(err))


def engine_message_fault(err):
    """Why a message is not the engine's, or None: "Error #" and the code in four places, then its text."""
    lines = err.decode("latin-1").split("\n")
    match = re.fullmatch(r"Error #([ 0-9-]{4})", lines[0])
    if not match:
        return "not an engine message: " + lines[0][:80]
    code = int(match.group(1).replace(" ", ""))
    if code not in ENGINE_MESSAGES:
        return f"no engine error {code}"
    if len(lines) < 2 or lines[1] != ENGINE_MESSAGES[code]:
        return f"error {code} without its text"
    return None


def named_files(text):
    return {m.lower() for m in FILE_NAME.findall(text)}


def whole_file_of(case):
    """The file a fault in the damaged file is reported against: memo and group faults are the table's."""
    file_set = case.file_set
    return file_set.table if case.damaged in (file_set.memo, file_set.group) else case.damaged


def record_rows(result):
    """The records a run wrote, as (record number, the row as written), or a reason why its output
    does not parse."""
    try:
        text = result.out.decode("utf-8")
    except UnicodeDecodeError as error:
        return None, f"output that is not UTF-8 (at byte {error.start})"
    numbers = []
    if result.name in ("json", "index"):
        for line in text.split("\n")[:-1]:
            try:
                numbers.append((json.loads(line)["recno"], line))
            except (ValueError, KeyError, TypeError):
                return None, "a line that is no JSON record: " + line[:80]
        return numbers, None
    rows = list(csv.reader(io.StringIO(text, newline="")))
    for row in rows[1:]:
        try:
            numbers.append((int(row[0]), row))
        except (ValueError, IndexError):
            return None, "a CSV row without a record number: " + ",".join(row)[:80]
    return numbers, None


def crash_findings(r):
    if r.exit_code is None:
        return [("hang", r.name, "timed out")]
    if r.exit_code < 0:
        return [("crash", r.name, f"signal {-r.exit_code}")]
    if any(mark in r.err for mark in SANITIZER_MARKS):
        line = next(l for l in r.err.decode("latin-1").split("\n") if any(
            m.decode() in l for m in SANITIZER_MARKS))
        return [("crash", r.name, line[:160])]
    if r.exit_code not in (0, 1, 2):
        return [("crash", r.name, f"exit {r.exit_code}")]
    return []


def message_findings(case, r):
    if RAW_CONTROL.search(r.err):
        return [("message", r.name, "a raw control byte on standard error")]
    err = without_warnings(r.err)
    if r.exit_code == 2:
        return [("message", r.name, "refused the options: " + err.decode("latin-1").split("\n")[0][:80])]
    if r.exit_code == 1 and not err and r.name != "check":
        return [("message", r.name, "failed without a message")]
    if not err:
        return []
    fault = engine_message_fault(err)
    if fault:
        return [("message", r.name, fault)]
    named = named_files(err.decode("latin-1"))
    if case.expect.extra_names is None or not named:
        return []
    allowed = {case.damaged.lower(), whole_file_of(case).lower(), *case.expect.extra_names}
    if not named & allowed:
        return [("message", r.name, f"names {sorted(named)}, not {case.damaged}")]
    return []


def check_findings(case, r):
    """--check: a case it must see called sound, the damaged file called sound, or faults put on
    other files than a damaged index without a word of it."""
    findings = []
    if "check" not in case.expect.noticed_by and r.exit_code != 1:
        return findings
    if "check" in case.expect.noticed_by and r.exit_code == 0:
        findings.append(("check-ok", "check", r.out.decode("utf-8", "replace").splitlines()[-1:]))
        return findings
    lines = r.out.decode("utf-8", "replace").split("\n")
    verdicts = {}
    for line in lines:
        match = CHECK_SUMMARY.match(line)
        if match:
            verdicts[match.group(1).lower()] = int(match.group(2)) if match.group(2) else 0
    blamed = whole_file_of(case).lower()
    faulty = {f for f, n in verdicts.items() if n > 0}
    said = [line for line in lines if not CHECK_SUMMARY.match(line)]
    # A damaged file may be sound in itself and faulty only with another: a table whose field an
    # index's key names, renamed, is the index's fault that names the table.
    named_in_a_finding = any(blamed in named_files(line) for line in said)
    if "check" in case.expect.noticed_by and verdicts.get(blamed) == 0 and not named_in_a_finding:
        findings.append(("check-ok", "check", f"calls {blamed} sound"))
    if case.damaged != case.file_set.table and faulty and blamed not in faulty and not named_in_a_finding:
        findings.append(("check-blames", "check", f"faults in {sorted(faulty)}, none in {blamed}"))
    return findings


def record_findings(case, r, numbers):
    """Records beyond the table; and a whole walk that ends sound must give every record once, in
    record order when it walks no index."""
    bound = case.record_bound
    beyond = [n for n in numbers if not 1 <= n <= bound]
    if beyond:
        return [("records", r.name, f"record {beyond[0]} of {bound}")]
    run = RUN_BY_NAME[r.name]
    if not run.whole_walk or r.exit_code != 0 or r.err:
        return []
    every = list(range(1, bound + 1))
    if run.order(case.file_set) is None:
        if numbers != every:
            return [("records", r.name, f"records {first_gap(numbers, every)} in record order, of {bound}")]
    elif sorted(numbers) != every:
        return [("records", r.name, f"{len(numbers)} records, {len(set(numbers))} of them different, of {bound}")]
    return []


def other_record_findings(case, r, rows, sound_result):
    """Damage inside one record: every other record the run wrote reads as on the sound files."""
    sound_rows = dict(record_rows(sound_result)[0])
    for number, row in rows:
        if number != case.only_record and number in sound_rows and row != sound_rows[number]:
            return [("records", r.name, f"record {number} changed with record {case.only_record}: "
                     f"{str(row)[:60]} / {str(sound_rows[number])[:60]}")]
    return []


def first_gap(numbers, every):
    for i, (got, want) in enumerate(zip(numbers, every)):
        if got != want:
            return f"{got} where {want} belongs"
    return f"{len(numbers)}"


def judge(case, results, before, after, sound):
    """Every finding of one case: results by run, the directory before and after, the sound results."""
    findings = []
    if before != after:
        changed = sorted(k for k in set(before) | set(after) if before.get(k) != after.get(k))
        findings.append(("write", "*", f"changed or new: {changed}"))
    by_name = {r.name: r for r in results}
    for r in results:
        crashed = crash_findings(r)
        findings.extend(crashed)
        if crashed:
            continue
        findings.extend(message_findings(case, r))
        if r.name in case.expect.noticed_by and r.name != "check" and r.exit_code == 0 and not without_notices(r.err):
            findings.append(("silent", r.name, "exit 0, no message"))
        if r.name == "check":
            findings.extend(check_findings(case, r))
        if r.name == "table" and RAW_CONTROL.search(r.out):
            findings.append(("records", r.name, "a raw control byte in what a terminal shows"))
        if r.name in case.expect.unchanged:
            s = sound[r.name]
            if (r.exit_code, r.out, r.err) != (s.exit_code, s.out, s.err):
                findings.append(("changed", r.name, f"exit {r.exit_code} (sound {s.exit_code}), "
                                 + first_difference(s, r)))
        if r.name in RECORD_RUNS:
            rows, fault = record_rows(r)
            if fault:
                findings.append(("records", r.name, fault))
                continue
            if case.record_bound is not None:
                findings.extend(record_findings(case, r, [n for n, _ in rows]))
            if case.only_record is not None and r.exit_code == 0:
                findings.extend(other_record_findings(case, r, rows, sound[r.name]))
    one, four = by_name["threads1"], by_name["threads4"]
    if one.exit_code is not None and four.exit_code is not None and (
            (one.exit_code, one.out, one.err) != (four.exit_code, four.out, four.err)):
        findings.append(("threads", "threads4", f"exit {one.exit_code}/{four.exit_code}, "
                         + first_difference(one, four)))
    return findings


def first_difference(a, b):
    for stream in ("out", "err"):
        x, y = getattr(a, stream).splitlines(), getattr(b, stream).splitlines()
        for i, (p, q) in enumerate(zip(x, y)):
            if p != q:
                return f"{stream} line {i + 1}: {p[:60]!r} / {q[:60]!r}"
        if len(x) != len(y):
            return f"{stream}: {len(x)} lines / {len(y)}"
    return "same streams"
