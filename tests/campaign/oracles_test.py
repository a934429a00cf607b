#!/usr/bin/env python3
"""The oracles see each kind of misbehaviour, and nothing in the runs of a sound case: one table
of made-up results, each with the finding it must give."""

import os
import sys
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from generator import ALL, CHECK, Case, Expect  # noqa: E402
from oracles import judge  # noqa: E402
from runner import RunResult  # noqa: E402
from runs import FILE_SETS, RUNS  # noqa: E402

TPRICE = next(s for s in FILE_SETS if s.name == "tprice")  # no group file: csv walks record order

CSV_3 = b"recno,ID,PRICE\r\n1,1,0.285\r\n2,2,2.675\r\n3,3,1.005\r\n"
JSON_3 = b'{"recno":1}\n{"recno":2}\n{"recno":3}\n'
JSON_RUNS = ("json", "index")
OPENING_FAILED = b"Error # -70\nReading File\ntprstr.ntx\n"
TABLE_3 = b"recno     ID  PRICE\n-----  -----  -----\n    1      1  0.285\n    2      2  2.675\n    3      3  1.005\n"


def sound_results():
    results = {}
    for run in RUNS:
        out = JSON_3 if run.name in JSON_RUNS else CSV_3
        if run.name == "table":
            out = TABLE_3
        if run.name == "check":
            out = b"tprice.dbf: table, 3 records: ok\ntprstr.ntx: index, 3 entries, 1 levels, 2 blocks: ok\nok\n"
        if run.name == "structure":
            out = b"ID N 5\n"
        results[run.name] = RunResult(run.name, [], 0, out, b"")
    return results


def case(damaged="tprstr.ntx", noticed=frozenset(), unchanged=frozenset(), extra_names=frozenset(),
         only_record=None):
    return Case(f"tprice/{damaged}/made-up/x", "made-up", TPRICE, damaged, b"",
                Expect(frozenset(noticed), frozenset(unchanged), extra_names), record_bound=3,
                only_record=only_record)


def with_runs(**changes):
    results = sound_results()
    for name, (exit_code, out, err) in changes.items():
        results[name] = RunResult(name, [], exit_code, results[name].out if out is None else out, err)
    return list(results.values())


SNAPSHOT = {"tprice.dbf": ("digest", 1, 10)}

# (label, case, results, directory after, the findings as (oracle, run))
CASES = [
    ("sound runs give nothing", case(), with_runs(), SNAPSHOT, set()),
    ("a signal", case(), with_runs(csv=(-11, b"", b"")), SNAPSHOT, {("crash", "csv")}),
    ("a sanitizer's report", case(),
     with_runs(seek=(1, b"", b"==1==ERROR: AddressSanitizer: heap-buffer-overflow\n")), SNAPSHOT,
     {("crash", "seek")}),
    ("the timeout", case(), with_runs(where=(None, b"", b"")), SNAPSHOT, {("hang", "where")}),
    ("a file changed", case(), with_runs(), {"tprice.dbf": ("digest", 2, 10)}, {("write", "*")}),
    ("a file appeared", case(), with_runs(), {**SNAPSHOT, "out.tmp": ("d", 1, 0)}, {("write", "*")}),
    ("damage that must be seen, not seen", case(noticed={"index"}), with_runs(), SNAPSHOT,
     {("silent", "index")}),
    ("damage seen", case(noticed={"index"}), with_runs(index=(1, b"", OPENING_FAILED)), SNAPSHOT, set()),
    ("the check calls it sound", case(noticed=CHECK), with_runs(), SNAPSHOT, {("check-ok", "check")}),
    ("the check calls the damaged file sound", case(noticed=CHECK),
     with_runs(check=(1, b"tprice.dbf: record 1: bad\ntprice.dbf: table, 3 records: 1 findings\n"
                         b"tprstr.ntx: index, 3 entries, 1 levels, 2 blocks: ok\nFAULTY\n", b"")),
     SNAPSHOT, {("check-ok", "check"), ("check-blames", "check")}),
    ("the notice of bytes the code page lacks is no message", case(noticed={"csv"}),
     with_runs(csv=(0, CSV_3, b"vantorix-dump: 3 values held bytes that CP1252 has no character for; "
                              b"they are written as U+FFFD\n")),
     SNAPSHOT, {("silent", "csv")}),
    ("a table sound in itself, named in its index's finding", case("tprice.dbf", noticed=CHECK),
     with_runs(check=(1, b"tprice.dbf: table, 3 records: ok\ntprstr.ntx: Error #-450 Right Bracket Missing "
                         b"Data File: tprice.dbf\ntprstr.ntx: index, 3 entries, 1 levels, 2 blocks: 1 findings\n"
                         b"FAULTY\n", b"")),
     SNAPSHOT, set()),
    ("output of a run that does not read the damage changed", case(unchanged={"csv"}),
     with_runs(csv=(0, CSV_3[:-14], b"")), SNAPSHOT, {("changed", "csv"), ("records", "csv")}),
    ("a record the table does not hold", case(),
     with_runs(threads1=(1, CSV_3 + b"4,4,1.0\r\n", OPENING_FAILED), threads4=(1, CSV_3 + b"4,4,1.0\r\n",
                                                                                OPENING_FAILED)),
     SNAPSHOT, {("records", "threads1"), ("records", "threads4")}),
    ("a record met twice in a sound walk", case(),
     with_runs(index=(0, b'{"recno":1}\n{"recno":1}\n{"recno":3}\n', b"")), SNAPSHOT, {("records", "index")}),
    ("damage to record 2 shows in record 2 alone", case("tprice.dbf", only_record=2),
     with_runs(csv=(0, CSV_3.replace(b"2,2,2.675", b"2,2,***"), b"")), SNAPSHOT, set()),
    ("damage to record 2 changes record 1", case("tprice.dbf", only_record=2),
     with_runs(csv=(0, CSV_3.replace(b"1,1,0.285", b"1,1,0.000"), b"")), SNAPSHOT, {("records", "csv")}),
    ("a line that is no JSON", case(), with_runs(json=(0, b'{"recno":1}\n{"recno"\n', b"")), SNAPSHOT,
     {("records", "json")}),
    ("one thread and four differ", case(), with_runs(threads4=(1, CSV_3[:-9], OPENING_FAILED)), SNAPSHOT,
     {("threads", "threads4")}),
    ("a message that is not the engine's", case(), with_runs(seek=(1, b"", b"something broke\n")), SNAPSHOT,
     {("message", "seek")}),
    ("an engine code with another text", case(), with_runs(seek=(1, b"", b"Error #-310\nReading File\n")),
     SNAPSHOT, {("message", "seek")}),
    ("a failure without a message", case(), with_runs(seek=(1, b"", b"")), SNAPSHOT, {("message", "seek")}),
    ("a message naming another file", case(),
     with_runs(index=(1, b"", b"Error # -70\nReading File\ntprice.dbf\n")), SNAPSHOT, {("message", "index")}),
    ("a raw escape sequence on a terminal", case(), with_runs(table=(0, TABLE_3 + b"    4  \x1b[2J\n", b"")),
     SNAPSHOT, {("records", "table")}),
    ("a raw control byte in a message", case(), with_runs(seek=(1, b"", b"Error # -70\nReading File\ntpr\x07.ntx\n")),
     SNAPSHOT, {("message", "seek")}),
    ("the missing memo file named is a word of the damage", case("tprice.dbt", noticed={"csv"}),
     with_runs(csv=(0, CSV_3, b"vantorix-dump: The table's memo file tprice.dbt is missing: its memo fields show "
                              b"no text.\n")),
     SNAPSHOT, set()),
    ("a message naming the damaged file among others", case(),
     with_runs(index=(1, b"", b"Error #-210\nUnrecognized Field Name\nX\nIndex File:\ntprstr.ntx\n"
                             b"Data File:\ntprice.dbf\n")), SNAPSHOT, set()),
]


class OraclesTest(unittest.TestCase):
    def test_each_misbehaviour_gives_its_finding(self):
        for label, the_case, results, after, expected in CASES:
            with self.subTest(label):
                sound = sound_results()
                findings = judge(the_case, results, SNAPSHOT, after, sound)
                self.assertEqual({(oracle, run) for oracle, run, _ in findings}, expected, findings)

    def test_every_run_is_judged(self):
        self.assertEqual({r.name for r in RUNS}, set(ALL))


if __name__ == "__main__":
    unittest.main()
