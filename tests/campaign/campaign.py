#!/usr/bin/env python3
"""The damaged-file campaign: makes the cases, runs vantorix-dump on each, judges the runs and
prints a summary by oracle and mutation kind. Exit 1 on any finding that is not a known fault.

  campaign.py --dump PATH --make-sound-files PATH --fixtures DIR [--sample] [--jobs N]
              [--timeout S] [--seed N] [--only PATTERN] [--list]
"""

import argparse
import fnmatch
import os
import shutil
import subprocess
import sys
import tempfile
import time
from collections import Counter
from concurrent.futures import ThreadPoolExecutor

# The campaign's modules beside this file, compiled in memory only: the source tree is not ours to write.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from generator import all_cases, sample  # noqa: E402
from known_faults import KNOWN_FAULTS, known_fault  # noqa: E402
from oracles import GROUPS, judge  # noqa: E402
from runner import Runner  # noqa: E402
from runs import FILE_SETS, RUNS  # noqa: E402

SAMPLE_PER_KIND = 4


def parse_arguments():
    parser = argparse.ArgumentParser(description="Runs vantorix-dump on damaged files.")
    parser.add_argument("--dump", required=True, help="the vantorix-dump to try")
    parser.add_argument("--make-sound-files", required=True, help="the make_sound_files program")
    parser.add_argument("--fixtures", required=True, help="the directory of the fixture files")
    parser.add_argument("--sample", action="store_true", help=f"{SAMPLE_PER_KIND} cases of every kind only")
    parser.add_argument("--jobs", type=int, default=os.cpu_count(), help="cases run at once")
    parser.add_argument("--timeout", type=float, default=30.0, help="seconds a run may take")
    parser.add_argument("--seed", type=int, default=0, help="chooses the random bytes of the flip cases")
    parser.add_argument("--only", help="only the cases whose names match this pattern (fnmatch)")
    parser.add_argument("--list", action="store_true", help="list the cases' names and stop")
    return parser.parse_args()


def main():
    options = parse_arguments()
    work_root = tempfile.mkdtemp(prefix="vantorix-campaign-")
    try:
        return run_campaign(options, work_root)
    finally:
        shutil.rmtree(work_root, ignore_errors=True)


def run_campaign(options, work_root):
    sound_dir = os.path.join(work_root, "sound")
    os.mkdir(sound_dir)
    subprocess.run([options.make_sound_files, sound_dir], check=True)
    runner = Runner(os.path.abspath(options.dump), sound_dir, options.fixtures, options.timeout, work_root)
    cases = all_cases(runner.sound_bytes, options.seed)
    if options.sample:
        cases = sample(cases, SAMPLE_PER_KIND)
    if options.only:
        cases = [c for c in cases if fnmatch.fnmatchcase(c.name, options.only)]
    if options.list:
        for case in cases:
            print(case.name)
        return 0

    started = time.monotonic()
    used_sets = {c.file_set.name for c in cases}
    sound = {s.name: runner.run_sound(s) for s in FILE_SETS if s.name in used_sets}
    for set_name, results in sound.items():
        for name, r in results.items():
            if r.exit_code != 0:
                print(f"the sound files of {set_name} fail the {name} run: {r.err[:200]!r}")
                return 1

    def one(case):
        results, before, after = runner.run_case(case)
        return case, judge(case, results, before, after, sound[case.file_set.name])

    unexpected, expected = [], []
    met_faults = set()
    by_kind = Counter()
    by_oracle = Counter()
    with ThreadPoolExecutor(max_workers=max(1, options.jobs)) as pool:
        for case, findings in pool.map(one, cases):
            for oracle, run, detail in findings:
                fault = known_fault(case.name, oracle, run, detail)
                if fault:
                    met_faults.add(fault)
                    expected.append((case, oracle, run, detail, fault))
                    continue
                unexpected.append((case, oracle, run, detail))
                by_kind[case.kind] += 1
                by_oracle[oracle] += 1
    seconds = time.monotonic() - started

    runs = len(cases) * len(RUNS)
    print(f"{len(cases)} cases, {runs} runs in {seconds:.0f} s ({options.jobs} at once)")
    kinds = Counter(c.kind for c in cases)
    print("cases by mutation kind:", ", ".join(f"{k} {n}" for k, n in sorted(kinds.items())))
    for case, oracle, run, detail in unexpected:
        print(f"FINDING {oracle} ({GROUPS[oracle]}) {case.name} [{run}]: {detail}")
    if unexpected:
        print("findings by oracle:", ", ".join(f"{k} {n}" for k, n in sorted(by_oracle.items())))
        print("findings by mutation kind:", ", ".join(f"{k} {n}" for k, n in sorted(by_kind.items())))
    known = Counter(f.description for *_, f in expected)
    for description, n in sorted(known.items()):
        print(f"known fault, {n} findings: {description}")
    if not options.sample and not options.only:
        for fault in KNOWN_FAULTS:
            if fault not in met_faults:
                print(f"known fault no case shows any more: {fault.description}")
    print(f"{len(unexpected)} unexpected findings, {len(expected)} of known faults")
    return 1 if unexpected else 0


if __name__ == "__main__":
    sys.exit(main())
