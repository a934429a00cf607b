"""The runs of vantorix-dump made on every case, and which files each one reads and walks.

A file set is a table with what belongs to it: its memo file, the index that the runs with -i
order by, and its group file with the indexes that names. A run without -i on a table with a
group file is ordered by the group's last index, so it walks that one.
"""

from dataclasses import dataclass


@dataclass(frozen=True)
class FileSet:
    name: str
    source: str  # "sound" (made by make_sound_files) or "fixtures"
    table: str
    memo: str = None
    memo_layout: str = None  # "dbase3", "dbase4" or "foxpro"
    index: str = None
    group: str = None
    group_indexes: tuple = ()
    seek: str = ""
    where: str = ""
    ascii_text: bool = True  # no byte above 127 in its text, so the code page changes nothing

    def files(self):
        names = [self.table, self.memo, self.index, self.group, *self.group_indexes]
        return [n for n in names if n]

    def ordering_index(self):
        return self.group_indexes[-1] if self.group_indexes else None


@dataclass(frozen=True)
class Run:
    name: str
    uses_index: bool  # given -i: ordered by the set's index
    whole_walk: bool  # walks its whole order (no seek or limit)
    args: object  # FileSet -> list of arguments

    def order(self, file_set):
        """The index whose order this run walks, or None for record order."""
        if self.name in ("structure", "check"):
            return None
        return file_set.index if self.uses_index else file_set.ordering_index()

    def reads(self, file_set):
        files = {file_set.table, file_set.memo, file_set.group, *file_set.group_indexes}
        if self.uses_index:
            files.add(file_set.index)
        return {f for f in files if f}

    def walks_whole(self, file_set, index_name):
        """Whether the run meets every entry of the index: a whole walk of its order, or the check."""
        if self.name == "check":
            return index_name in (file_set.index, *file_set.group_indexes)
        return self.whole_walk and self.order(file_set) == index_name


def _index_args(file_set):
    return ["-i", file_set.index] if file_set.index else []


RUNS = [
    Run("structure", False, False, lambda s: ["-s", s.table]),
    Run("csv", False, True, lambda s: ["--format", "csv", "--recno", s.table]),
    Run("json", False, True, lambda s: ["--format", "json", "--recno", "--deleted", s.table]),
    # What a terminal shows: every value escaped, nothing raw.
    Run("table", False, True, lambda s: ["--format", "table", "--recno", s.table]),
    Run("index", True, True, lambda s: [*_index_args(s), "-r", "--format", "json", "--recno", s.table]),
    Run("seek", True, False,
        lambda s: [*_index_args(s), "-k", s.seek, "-n", "5", "--format", "csv", "--recno", s.table]),
    # A filtered walk is not a whole walk: what it passes over is not tallied.
    Run("where", False, False, lambda s: ["-w", s.where, "--format", "csv", "--recno", s.table]),
    Run("check", True, False, lambda s: ["--check", *_index_args(s), s.table]),
    Run("threads1", True, True,
        lambda s: [*_index_args(s), "--format", "csv", "--recno", "--threads", "1", s.table]),
    Run("threads4", True, True,
        lambda s: [*_index_args(s), "--format", "csv", "--recno", "--threads", "4", s.table]),
]
RUN_NAMES = frozenset(r.name for r in RUNS)
RUN_BY_NAME = {r.name: r for r in RUNS}


def runs_reading(file_set, name):
    return frozenset(r.name for r in RUNS if name in r.reads(file_set))


def runs_walking_whole(file_set, index_name):
    return frozenset(r.name for r in RUNS if r.walks_whole(file_set, index_name))


def runs_seeking(file_set, index_name):
    return frozenset(r.name for r in RUNS
                     if r.name == "seek" and r.order(file_set) == index_name)


FILE_SETS = [
    FileSet("people", "sound", "people.dbf", "people.dbt", "dbase3", "pname.ntx", "people.cgp",
            ("page.ntx", "pborn.ntx"), seek="Ka", where="AGE >= 40"),
    FileSet("notes4", "sound", "notes4.dbf", "notes4.dbt", "dbase4", "nid.ntx", seek="0005",
            where="ID > 6"),
    FileSet("fox", "sound", "fox.dbf", "fox.fpt", "foxpro", "fcode.ntx", seek="C005", where="QTY < 60"),
    FileSet("test", "fixtures", "test.dbf", index="tname.ntx", group="test.cgp",
            group_indexes=("tlast.ntx", "tage.ntx"), seek="MI", where="AGE > 50"),
    FileSet("tprice", "fixtures", "tprice.dbf", index="tprstr.ntx", seek="      1.00", where="PRICE > 0"),
    FileSet("empty", "fixtures", "empty.dbf", index="ecode.ntx", seek="A", where="QTY > 1"),
    FileSet("big", "fixtures", "big.dbf", "big.dbt", "dbase3", "bname.ntx", seek="Sm", where="AMOUNT > 0",
            ascii_text=False),
]
