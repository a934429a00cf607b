"""Faults of the programs that the campaign has found and that are not mended yet: each one a
pattern of case names, the oracle and the run that see it, a pattern of the finding's detail
(fnmatch, all three), and what is wrong. A finding that matches one is expected and does not fail
the campaign; an entry that no case meets any more is reported by the whole campaign, so that it
can go when its fault is mended.
"""

from collections import namedtuple
from fnmatch import fnmatchcase

KnownFault = namedtuple("KnownFault", "cases oracle run detail description")

# None at present: the last three (an index the engine refused, counted against its table and
# called ok; a memo outside the memo file named without its record and field) are mended.
KNOWN_FAULTS = []


def known_fault(case_name, oracle, run, detail):
    for fault in KNOWN_FAULTS:
        if (fnmatchcase(case_name, fault.cases) and fault.oracle == oracle and fault.run in ("*", run)
                and fnmatchcase(str(detail), fault.detail)):
            return fault
    return None
