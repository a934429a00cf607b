"""The damaged cases: each one a file set with one of its files changed as a damaged or hostile
file would be, a stable name saying what was done to which file, and what a correct reader must
do with it.

Every case is made from the sound bytes alone, and the only randomness (the byte flips) comes from
a generator seeded by the campaign's seed and the case's name, so the same sound files and seed
always give the same cases.

What a correct reader must do, per case:
  noticed_by  runs that must report the damage (a message and a nonzero exit; for the check a
              finding): the damage lies where that run must read it
  unchanged   runs whose exit, output and messages must be those of the sound files, because
              they do not read the damaged bytes or because those bytes mean nothing to a reader
  record_bound the most records a correct reader sees in the table (None: not known)
  extra_names file names besides the damaged one that a message may name (a group file names its
              indexes); None: any
  only_record the one record whose bytes were changed: every other record must read as before
"""

import random
import struct
import zlib
from dataclasses import dataclass

from file_layout import read_group, read_index, read_table
from runs import (FILE_SETS, RUN_NAMES, runs_reading, runs_seeking, runs_walking_whole)

ALL = RUN_NAMES
NONE = frozenset()
CHECK = frozenset({"check"})


@dataclass(frozen=True)
class Expect:
    noticed_by: frozenset = NONE
    unchanged: frozenset = NONE
    extra_names: frozenset = frozenset()


@dataclass(frozen=True)
class Case:
    name: str  # set/file/kind/what
    kind: str  # the mutation kind, for the summary and the sample
    file_set: object
    damaged: str
    damaged_bytes: bytes
    expect: Expect
    record_bound: int = None
    only_record: int = None
    form: str = "bytes"  # or "fifo", "directory", "missing": what stands under the damaged name


def put(data, offset, fmt, value):
    out = bytearray(data)
    struct.pack_into(fmt, out, offset, value)
    return bytes(out)


def put_bytes(data, offset, value):
    out = bytearray(data)
    out[offset:offset + len(value)] = value
    return bytes(out)


def whole_records(data):
    """The records a reader counts in a table image, or None when its header cannot say."""
    if len(data) < 12:
        return None
    header_length, record_length = struct.unpack_from("<HH", data, 8)
    if header_length <= 32 or record_length == 0 or len(data) < header_length:
        return None
    return (len(data) - header_length) // record_length


class CaseMaker:
    """Collects the cases of one file set."""

    def __init__(self, file_set, sound, seed):
        self.set = file_set
        self.seed = seed
        self.sound = sound  # file name -> sound bytes
        self.cases = []
        self.table = read_table(sound[file_set.table])
        self.indexes = {n: read_index(sound[n]) for n in (file_set.index, *file_set.group_indexes) if n}

    def unread_by(self, file_name):
        return ALL - runs_reading(self.set, file_name)

    def add(self, file_name, kind, what, data, noticed=NONE, unchanged=NONE, extra_names=frozenset(),
            only_record=None, form="bytes"):
        unchanged = frozenset(unchanged) | self.unread_by(file_name)
        bound = whole_records(data) if file_name == self.set.table else self.table.record_count
        self.cases.append(Case(f"{self.set.name}/{file_name}/{kind}/{what}", kind, self.set, file_name,
                               data, Expect(frozenset(noticed), unchanged, extra_names), bound, only_record, form))

    def openers(self, file_name):
        return runs_reading(self.set, file_name)

    def walkers(self, index_name):
        return runs_walking_whole(self.set, index_name)

    def seekers(self, index_name):
        return runs_seeking(self.set, index_name)

    def flips(self, file_name, kind, region, count):
        """count cases, each with a few bytes of region (start, end) set to random values."""
        data = self.sound[file_name]
        start, end = region
        if end <= start:
            return
        for n in range(count):
            what = f"{start}-{end}-{n}"
            rng = random.Random(zlib.crc32(f"{self.seed}/{self.set.name}/{file_name}/{kind}/{what}".encode()))
            out = bytearray(data)
            for _ in range(rng.randint(1, 8)):
                out[rng.randrange(start, end)] = rng.randrange(256)
            self.add(file_name, kind, what, bytes(out))


# ---- tables


def table_cases(m):
    s, t, data = m.set, m.table, m.sound[m.set.table]
    H, R, n = t.header_length, t.record_length, t.record_count
    name = s.table
    index_entries = m.indexes[s.index].blocks[0].count if s.index else 0
    # runs that meet records through the index's entries: a table cut short under them
    through_index = (m.walkers(s.index) | m.seekers(s.index)) if index_entries else NONE
    for group_index in s.group_indexes:
        through_index |= m.walkers(group_index)

    cut_in_header = [("version", 1), ("count", 6), ("header-length", 9), ("record-length", 11),
                     ("reserved", 31), ("first-descriptor", 32 + 11),
                     ("last-descriptor", t.fields[-1].offset_in_descriptor + 20), ("terminator", H - 2),
                     ("after-terminator", H - 1)]
    m.add(name, "dbf-truncate", "empty-file", b"", noticed=ALL)
    for what, at in cut_in_header:
        m.add(name, "dbf-truncate", f"in-{what}-at-{at}", data[:at], noticed=ALL)
    if n > 0:
        m.add(name, "dbf-truncate", "no-records", data[:H], noticed=CHECK | through_index)
        m.add(name, "dbf-truncate", "in-first-record", data[:H + R // 2], noticed=CHECK | through_index)
        walked = CHECK | (through_index - m.seekers(s.index))
        if n > 2:
            at = H + R * (n // 2) + R // 2
            m.add(name, "dbf-truncate", f"in-middle-record-at-{at}", data[:at], noticed=walked)
        m.add(name, "dbf-truncate", "in-last-record", data[:H + R * n - 1], noticed=walked)
    if len(data) > H + R * n:
        m.add(name, "dbf-truncate", "end-mark", data[:H + R * n], unchanged=ALL - CHECK)

    for count in sorted({0, max(n - 1, 0), n + 1, 0x7FFFFFFF, 0xFFFFFFFF} - {n}):
        m.add(name, "dbf-record-count", f"{count}", put(data, 4, "<I", count), noticed=CHECK,
              unchanged=ALL - CHECK - {"structure"})

    for length in (0, 31, 32, t.fields[-1].offset_in_descriptor + 1):
        m.add(name, "dbf-header-length", f"{length}", put(data, 8, "<H", length), noticed=ALL)
    # A header length inside a large file only moves the records; beyond it nothing can be read.
    m.add(name, "dbf-header-length", "65535", put(data, 8, "<H", 0xFFFF),
          noticed=ALL if len(data) < 0xFFFF else CHECK if (len(data) - 0xFFFF) // R > 1 else NONE)
    for length in (H - 1, H + 1, H + 32):
        m.add(name, "dbf-header-length", f"shifted-{length}", put(data, 8, "<H", length),
              noticed=CHECK if n > 1 else NONE)
    for length in (0, 1, R - 1, R + 1, 0xFFFF):
        m.add(name, "dbf-record-length", f"{length}", put(data, 10, "<H", length), noticed=ALL)

    terminator = 32 + 32 * len(t.fields)
    m.add(name, "dbf-terminator", "missing", put_bytes(data, terminator, b" "), noticed=ALL)
    m.add(name, "dbf-terminator", "early", put_bytes(data, t.fields[-1].offset_in_descriptor, b"\r"),
          noticed=ALL)

    for f in t.fields:
        d = f.offset_in_descriptor
        m.add(name, "dbf-field-width", f"{f.name}-0", put_bytes(data, d + 16, b"\0"), noticed=ALL)
        if f.width < 255:
            m.add(name, "dbf-field-width", f"{f.name}-plus-1", put_bytes(data, d + 16, bytes([f.width + 1])),
                  noticed=ALL)
        if f.type == "C":
            m.add(name, "dbf-field-width", f"{f.name}-high-byte", put_bytes(data, d + 17, b"\1"), noticed=ALL)
        else:
            for decimals in (f.width, 255):
                m.add(name, "dbf-field-decimals", f"{f.name}-{decimals}", put_bytes(data, d + 17, bytes([decimals])))
        for letter in (b"X", b"\0", f.type.lower().encode()):
            what = f"{f.name}-{letter.hex()}"
            if letter == f.type.lower().encode():
                m.add(name, "dbf-field-type", what, put_bytes(data, d + 11, letter), unchanged=ALL)
            else:
                m.add(name, "dbf-field-type", what, put_bytes(data, d + 11, letter))
        m.add(name, "dbf-field-offset", f"{f.name}", put_bytes(data, d + 12, b"\xff" * 4), unchanged=ALL)
        m.add(name, "dbf-field-reserved", f"{f.name}", put_bytes(data, d + 18, b"\xff" * 14), unchanged=ALL)
        m.add(name, "dbf-field-name", f"{f.name}-no-zero", put_bytes(data, d, b"\xfe" * 11))
        # A field that an index's key names, renamed: that key no longer compiles.
        keyed = frozenset()
        for index_name, index in m.indexes.items():
            if f.name in index.expression.upper().replace("(", " ").replace(")", " ").replace("+", " ").split():
                keyed |= m.openers(index_name)
        renamed = (f.name[:-1] + ("Q" if f.name[-1] != "Q" else "R")).encode()
        m.add(name, "dbf-field-name", f"{f.name}-renamed", put_bytes(data, d, renamed), noticed=keyed)

    # Widening the last field and the record alike shifts every record after the first.
    last = t.fields[-1]
    if last.width < 255:
        widened = put(put_bytes(data, last.offset_in_descriptor + 16, bytes([last.width + 1])), 10, "<H", R + 1)
        m.add(name, "dbf-record-length", "wider-last-field-and-record", widened,
              noticed=CHECK if n > 2 else NONE)

    cosmetic = ALL - {"structure", "check"}
    for driver in (0x00, 0x01, 0x02, 0x03, 0x57, 0x64, 0xC8, 0xFF):
        m.add(name, "dbf-language-driver", f"{driver:02x}", put_bytes(data, 29, bytes([driver])),
              unchanged=cosmetic if s.ascii_text else NONE)
    for version in (0x00, 0x02, 0x03, 0x30, 0x83, 0x8B, 0xF5, 0xFF):
        if version != data[0]:
            m.add(name, "dbf-version", f"{version:02x}", put_bytes(data, 0, bytes([version])))
    m.add(name, "dbf-date", "ff", put_bytes(data, 1, b"\xff\xff\xff"), unchanged=cosmetic)
    m.add(name, "dbf-date", "zero", put_bytes(data, 1, b"\0\0\0"), unchanged=cosmetic)
    m.add(name, "dbf-reserved", "ff", put_bytes(data, 12, b"\xff" * 16), unchanged=cosmetic)

    if n == 0:
        return
    for number in sorted({1, n // 2 + 1, n}):
        at = t.record_offset(number)
        for flag in (b"X", b"\0"):
            m.add(name, "dbf-deleted-flag", f"record-{number}-{flag.hex()}", put_bytes(data, at, flag), noticed=CHECK,
                  only_record=number)
        for f in t.fields:
            where = at + f.offset_in_record
            values = []
            if f.type == "N":
                values = [(b"AB", CHECK), (b"*" * f.width, NONE), (b"--5", CHECK)]
                if f.width >= 5:
                    values.append((b"1.2.3", CHECK))
            elif f.type == "D":
                values = [(b"20231345", CHECK), (b"ABCDEFGH", CHECK), (b"2023 1 1", CHECK), (b"20230230", CHECK),
                          (b"1999\x1bc01", CHECK), (b"2000\x1b[01", CHECK)]
            elif f.type == "L":
                values = [(b"X", CHECK), (b"?", NONE)]
            elif f.type == "M":
                values = [(b"   9999999", CHECK), (b"ABCDEFGHIJ", CHECK), (b"-5".rjust(f.width), CHECK)]
            elif f.type == "C":
                values = [(b"\0\x1a", NONE), (b"\x1b[2J\x7f", NONE)]
            for value, noticed in values:
                value = value[:f.width].rjust(f.width) if f.type in "NM" else value[:f.width].ljust(f.width)
                m.add(name, f"dbf-{f.type.lower()}-value", f"record-{number}-{f.name}-{value.hex()}",
                      put_bytes(data, where, value), noticed=noticed, only_record=number)


# ---- memo files


def memo_blocks(m):
    """The first block of every memo the table's records name, in record order."""
    t, data = m.table, m.sound[m.set.table]
    blocks = []
    for f in t.fields_of_type("M"):
        for number in range(1, t.record_count + 1):
            text = data[t.record_offset(number) + f.offset_in_record:][:f.width].strip()
            if text and int(text) > 0:
                blocks.append(int(text))
    return blocks


def memo_cases(m):
    s, name = m.set, m.set.memo
    data = m.sound[name]
    blocks = memo_blocks(m)
    if not blocks:
        return
    layout = s.memo_layout
    if layout == "foxpro":
        block_size, = struct.unpack_from(">H", data, 6)
    elif layout == "dbase4":
        block_size, = struct.unpack_from("<H", data, 20)
    else:
        block_size = 512
    first, last = min(blocks), max(blocks)
    m.add(name, "memo-truncate", "empty-file", b"", noticed=CHECK)
    m.add(name, "memo-truncate", "in-header", data[:3], noticed=CHECK)
    m.add(name, "memo-truncate", "before-first-memo", data[:first * block_size], noticed=CHECK)
    m.add(name, "memo-truncate", "in-first-memo", data[:first * block_size + 5], noticed=CHECK)
    m.add(name, "memo-truncate", "before-last-memo", data[:last * block_size], noticed=CHECK)
    m.add(name, "memo-truncate", "last-byte", data[:-1])
    be = ">" if layout == "foxpro" else "<"
    for value in (0, 1, 0xFFFFFFFF):
        m.add(name, "memo-next-free", f"{value}", put(data, 0, be + "I", value))
    if layout == "dbase3":
        at = first * block_size
        end = data.find(b"\x1a\x1a", at)
        m.add(name, "memo-end-mark", "first-memo", put_bytes(data, end, b"xx"))
    else:
        size_at = 6 if layout == "foxpro" else 20
        for size in (0, 1, 3, 0xFFFF):
            m.add(name, "memo-block-size", f"{size}", put(data, size_at, be + "H", size))
        for number, at in (("first", first * block_size), ("last", last * block_size)):
            for length in (0, 7, 0x7FFFFFFF, 0xFFFFFFFF):
                noticed = CHECK if length > 0x10000 or (layout == "dbase4" and length < 8) else NONE
                m.add(name, "memo-length", f"{number}-{length}", put(data, at + 4, be + "I", length),
                      noticed=noticed)
            marker = (0x7FFFFFFF).to_bytes(4, "big") if layout == "foxpro" else b"\0\0\0\0"
            m.add(name, "memo-block-mark", number, put_bytes(data, at, marker))


# ---- indexes


def index_header_cases(m, name):
    data = m.sound[name]
    ix = m.indexes[name]
    opened = m.openers(name)
    walks = m.walkers(name) | m.seekers(name)
    whole = m.walkers(name)
    for at in (0, 10, 21, 22, 100, 277):
        m.add(name, "ntx-truncate", f"at-{at}", data[:at], noticed=opened)
    m.add(name, "ntx-truncate", "header-only", data[:1024], noticed=walks)
    if len(ix.blocks) > 1:
        m.add(name, "ntx-truncate", "last-block", data[:-1024], noticed=whole)
        m.add(name, "ntx-truncate", "in-last-block", data[:-512], noticed=whole)
    for signature in (0, 5, 7, 261, 263, 0xFFFF):
        m.add(name, "ntx-signature", f"{signature}", put(data, 0, "<H", signature), noticed=opened)
    m.add(name, "ntx-signature", "262", put(data, 0, "<H", 262), unchanged=ALL)
    for version in (0x7FFF, 0xFFFF):
        m.add(name, "ntx-version", f"{version}", put(data, 2, "<H", version), unchanged=ALL)
    for free in (0, 0xFFFFFFFF):
        m.add(name, "ntx-next-free", f"{free}", put(data, 8, "<I", free), unchanged=ALL - CHECK)
    ks, item = ix.key_size, ix.item_size
    for size in (0, item - 1, item + 1, 0xFFFF):
        m.add(name, "ntx-item-size", f"{size}", put(data, 12, "<H", size), noticed=opened)
    for size in (0, 339, ks - 1, ks + 1, 0xFFFF):
        m.add(name, "ntx-key-size", f"{size}", put(data, 14, "<H", size), noticed=opened)
    m.add(name, "ntx-key-size", "key-and-item-plus-1",
          put(put(data, 14, "<H", ks + 1), 12, "<H", item + 1), noticed=opened)
    m.add(name, "ntx-key-decimals", "ffff", put(data, 16, "<H", 0xFFFF))
    for items in (0, ix.max_items + 2, ix.max_items - 2):
        m.add(name, "ntx-max-items", f"{items}", put(data, 18, "<H", items), noticed=opened)
    fuller = any(b.count > 2 for b in ix.blocks)
    m.add(name, "ntx-max-items", "2-with-half-1", put(put(data, 18, "<H", 2), 20, "<H", 1),
          noticed=walks if fuller else NONE)
    m.add(name, "ntx-max-items", "510-with-half-255", put(put(data, 18, "<H", 510), 20, "<H", 255))
    m.add(name, "ntx-max-items", "1000-with-half-500", put(put(data, 18, "<H", 1000), 20, "<H", 500))
    for value in (0, ix.max_items):
        m.add(name, "ntx-half", f"{value}", put(data, 20, "<H", value), noticed=opened)

    for root in (1, 1023, 1025, len(data), len(data) + 1024, 0x7FFFFC00, 0xFFFFFFFF, 0x80000000):
        m.add(name, "ntx-root", f"{root}", put(data, 4, "<I", root), noticed=walks)
    m.add(name, "ntx-root", "header", put(data, 4, "<I", 0), noticed=whole if ix.blocks[0].count else NONE)
    if ix.depth() > 1:
        m.add(name, "ntx-root", "first-leaf", put(data, 4, "<I", ix.leaves()[0].offset), noticed=whole)
    if ix.depth() > 2:
        inner = next(b for b in ix.branches() if b.depth == 2)
        m.add(name, "ntx-root", "inner-branch", put(data, 4, "<I", inner.offset), noticed=whole)

    expressions = [b"NAME+", b"UPPER(", b"\xff\xfe", b"", b"NOSUCH", b'"unended', b".T.",
                   (ix.expression + "+" + ix.expression).encode()]
    for text in expressions:
        what = text.hex() or "empty"
        m.add(name, "ntx-expression", what, put_bytes(data, 22, text.ljust(256, b"\0")), noticed=opened)
    m.add(name, "ntx-unique", "1", put_bytes(data, 278, b"\1"), unchanged=ALL)
    m.add(name, "ntx-header-rest", "ff", put_bytes(data, 279, b"\xff" * (1024 - 279)), unchanged=ALL)


def chosen_blocks(ix):
    picks = {"root": ix.blocks[0]}
    leaves = ix.leaves()
    if ix.depth() > 1:
        picks["first-leaf"] = leaves[0]
        picks["middle-leaf"] = leaves[len(leaves) // 2]
        picks["last-leaf"] = leaves[-1]
    if ix.depth() > 2:
        picks["inner-branch"] = next(b for b in ix.branches() if b.depth == 2)
    return picks


def index_block_cases(m, name):
    data = m.sound[name]
    ix = m.indexes[name]
    whole = m.walkers(name)
    ks, item, table_records = ix.key_size, ix.item_size, m.table.record_count
    for label, b in chosen_blocks(ix).items():
        at = b.offset
        tag = f"{label}-{at}"

        def item_at(i, extra=0):
            return at + b.slots[i] + extra

        for count in (ix.max_items + 1, 0xFFFF):
            m.add(name, "ntx-block-count", f"{tag}-{count}", put(data, at, "<H", count), noticed=whole)
        if b.count > 0:
            m.add(name, "ntx-block-count", f"{tag}-0", put(data, at, "<H", 0), noticed=whole)
            m.add(name, "ntx-block-count", f"{tag}-less-1", put(data, at, "<H", b.count - 1), noticed=whole)
        if b.count < ix.max_items and b.is_leaf:
            m.add(name, "ntx-block-count", f"{tag}-plus-1", put(data, at, "<H", b.count + 1), noticed=whole)

        if b.count > 0:
            for slot in (0, 1, 1023, 1024 - item + 1, 0xFFFF):
                m.add(name, "ntx-slot-offset", f"{tag}-slot0-{slot}", put(data, at + 2, "<H", slot), noticed=whole)
        if b.count > 1:
            m.add(name, "ntx-slot-offset", f"{tag}-slot1-as-slot0", put(data, at + 4, "<H", b.slots[0]),
                  noticed=whole)
            swapped = put(put(data, at + 2, "<H", b.slots[1]), at + 4, "<H", b.slots[0])
            noticed = whole if (b.keys[0], b.records[0]) != (b.keys[1], b.records[1]) else NONE
            m.add(name, "ntx-slot-offset", f"{tag}-slots-swapped", swapped, noticed=noticed)

        if not b.is_leaf:
            own_root = ix.blocks[0].offset
            children = [("zero", 0), ("beyond-file", len(data)), ("huge", 0xFFFFFFFF),
                        ("not-a-multiple", b.children[0] + 1), ("half-block", b.children[0] + 512),
                        ("itself", at), ("header", 0)]
            if at != own_root:
                children.append(("root", own_root))
                children.append(("parent", b.parent))
            if ix.depth() - b.depth >= 2:
                children.append(("a-leaf", ix.leaves()[0].offset))
            if b.count > 0:
                children.append(("next-child", b.children[1]))
            seen = set()
            for what, child in children:
                if (what, child) in seen:
                    continue
                seen.add((what, child))
                m.add(name, "ntx-child", f"{tag}-item0-{what}", put(data, item_at(0), "<I", child), noticed=whole)
            if b.count > 0:
                m.add(name, "ntx-child", f"{tag}-last-item-beyond-file",
                      put(data, item_at(b.count), "<I", len(data) + 1024), noticed=whole)

        if b.count > 1 and b.keys[0] != b.keys[1]:
            swapped = put_bytes(put_bytes(data, item_at(0, 8), b.keys[1]), item_at(1, 8), b.keys[0])
            m.add(name, "ntx-key-order", f"{tag}-keys-swapped", swapped, noticed=whole)
        if b.count > 0:
            # The first entry of all made smaller, or the last made larger, is still in order:
            # only the check, which computes each record's key, sees it.
            first_of_all = b is ix.leaves()[0]
            last_of_all = b is ix.leaves()[-1] and b.count == 1
            m.add(name, "ntx-key-order", f"{tag}-key0-ff", put_bytes(data, item_at(0, 8), b"\xff" * ks),
                  noticed=CHECK & whole if last_of_all else whole)
            m.add(name, "ntx-key-order", f"{tag}-key0-zero", put_bytes(data, item_at(0, 8), b"\0" * ks),
                  noticed=CHECK & whole if first_of_all else whole)
            for record in (0, 0xFFFFFFFF, 0x80000000, table_records + 1, 0x7FFFFFFF):
                m.add(name, "ntx-record", f"{tag}-item0-{record}", put(data, item_at(0, 4), "<I", record),
                      noticed=whole)
        if b.count > 1 and b.records[0] != b.records[1]:
            m.add(name, "ntx-record", f"{tag}-item1-record-twice", put(data, item_at(1, 4), "<I", b.records[0]),
                  noticed=whole)


def index_cases(m):
    s = m.set
    targets = [s.index] if s.index else []
    if s.group_indexes:
        targets.append(s.ordering_index())
    for name in targets:
        index_header_cases(m, name)
        index_block_cases(m, name)


# ---- group files


def group_cases(m):
    s = m.set
    name = s.group
    data = m.sound[name]
    names = read_group(data)
    listed = frozenset(n.lower() for n in names)
    m.add(name, "cgp-truncate", "empty-file", b"", noticed=ALL)
    for at in (1, 3, 2 + 2 + len(names[0]) // 2, len(data) - 1):
        m.add(name, "cgp-truncate", f"at-{at}", data[:at], noticed=ALL)
    m.add(name, "cgp-count", "more", put(data, 0, "<H", len(names) + 1), noticed=ALL)
    m.add(name, "cgp-count", "ffff", put(data, 0, "<H", 0xFFFF), noticed=ALL)
    m.add(name, "cgp-count", "0", put(data, 0, "<H", 0))
    m.add(name, "cgp-name-length", "ffff", put(data, 2, "<H", 0xFFFF), noticed=ALL)
    m.add(name, "cgp-name-length", "0", put(data, 2, "<H", 0), extra_names=None)

    def group_of(entries):
        out = struct.pack("<H", len(entries))
        for entry in entries:
            out += struct.pack("<H", len(entry)) + entry
        return out

    other = [n.encode() for n in names[1:]]
    wrong_files = [("missing-file", b"NOSUCH.NTX"), ("the-table", s.table.upper().encode())]
    if s.memo:
        wrong_files.append(("the-memo-file", s.memo.upper().encode()))
    wrong_files += [("in-another-directory", b"../elsewhere/" + names[0].encode()),
                    ("with-a-zero-byte", names[0].encode()[:2] + b"\0" + names[0].encode()[2:])]
    for what, first in wrong_files:
        noticed = ALL if what != "with-a-zero-byte" else NONE
        extra = listed | {first.split(b"\0")[0].decode("latin-1").lower().split("/")[-1]}
        m.add(name, "cgp-name", what, group_of([first, *other]), noticed=noticed,
              extra_names=None if what == "with-a-zero-byte" else extra)
    m.add(name, "cgp-name", "same-index-twice", group_of([names[0].encode(), names[0].encode()]),
          extra_names=listed)


# ---- files that are no files


MEMO_TEXT_RUNS = frozenset({"csv", "json", "table", "index", "seek", "where", "threads1", "threads4", "check"})


def special_file_cases(m):
    """Each file of the set as a FIFO that nobody writes and as a directory: every run that opens
    it must say so at once, never wait on it; and the memo file missing, which the runs that write
    memo texts must name."""
    s = m.set
    for name in s.files():
        openers = m.openers(name)
        # Only the runs that write memo texts open the memo file.
        if name == s.memo:
            openers = openers & MEMO_TEXT_RUNS
        unchanged = {"structure"} if name == s.memo else NONE
        for form in ("fifo", "directory"):
            m.add(name, "special-file", form, b"", noticed=openers, unchanged=unchanged, form=form,
                  extra_names=None)
    if s.memo and memo_blocks(m):
        m.add(s.memo, "memo-missing", "missing", b"", noticed=MEMO_TEXT_RUNS, unchanged={"structure"},
              form="missing")


# ---- the campaign


def random_cases(m, scale):
    s, t = m.set, m.table
    table = m.sound[s.table]
    m.flips(s.table, "dbf-flip-header", (0, t.header_length), 12 * scale)
    if t.record_count:
        m.flips(s.table, "dbf-flip-records", (t.header_length, len(table)), 8 * scale)
    if s.memo:
        m.flips(s.memo, "memo-flip", (0, len(m.sound[s.memo])), 10 * scale)
    for index_name in m.indexes:
        data = m.sound[index_name]
        m.flips(index_name, "ntx-flip-header", (0, 24), 6 * scale)
        m.flips(index_name, "ntx-flip-blocks", (1024, len(data)), 20 * scale)
    if s.group:
        m.flips(s.group, "cgp-flip", (0, len(m.sound[s.group])), 4 * scale)


def all_cases(read_sound_file, seed=0):
    """Every case of the campaign. read_sound_file(file_set, name) gives a sound file's bytes; the
    seed chooses the random bytes (another seed, other random cases; the aimed ones stay)."""
    cases = []
    for file_set in FILE_SETS:
        sound = {name: read_sound_file(file_set, name) for name in file_set.files()}
        m = CaseMaker(file_set, sound, seed)
        table_cases(m)
        if file_set.memo:
            memo_cases(m)
        index_cases(m)
        if file_set.group:
            group_cases(m)
        special_file_cases(m)
        # The large fixture costs a tenth of a second a run: its aimed cases are enough.
        if file_set.name != "big":
            random_cases(m, 2 if file_set.source == "sound" else 1)
        cases.extend(m.cases)
    names = [c.name for c in cases]
    assert len(names) == len(set(names)), "two cases share a name"
    return cases


def sample(cases, per_kind):
    """A few cases of every mutation kind, chosen by a hash of their names: the same every run."""
    by_kind = {}
    for case in cases:
        by_kind.setdefault(case.kind, []).append(case)
    chosen = []
    for kind in sorted(by_kind):
        ranked = sorted(by_kind[kind], key=lambda c: zlib.crc32(c.name.encode()))
        chosen.extend(ranked[:per_kind])
    return chosen
