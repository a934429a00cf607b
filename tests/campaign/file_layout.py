"""Where things lie in a sound table, index, memo or group file, so that damage can be aimed.

Only sound files are read here (the ones the test writers made and the fixtures); nothing here
guards against damage, since every file it sees is whole.

  table  offset 0 version, 1..3 date, 4 record count (u32), 8 header length H (u16), 10 record
         length R (u16), 29 language driver; 32-byte descriptors from 32 (name 11, type at 11,
         4 unused bytes at 12, width at 16, decimals at 17) ended by byte 13; records from H,
         deletion flag first
  index  offset 0 signature, 2 version, 4 root, 8 next free, 12 item size, 14 key size,
         16 key decimals, 18 maximum items, 20 half, 22 the key expression (256 bytes);
         1024-byte blocks: count (u16), maximum + 1 slot offsets (u16), at each slot an item of
         child (u32), record (u32) and key
  memo   dBase III and IV: u32 next free block at 0, dBase IV block size (u16) at 20; FoxPro:
         u32 big-endian next free block at 0, u16 big-endian block size at 6
  group  u16 count, then for each name a u16 length and the name's bytes
"""

import struct
from dataclasses import dataclass, field


@dataclass
class Field:
    name: str
    type: str
    offset_in_descriptor: int  # where its descriptor starts in the file
    offset_in_record: int
    width: int
    decimals: int


@dataclass
class Table:
    header_length: int
    record_length: int
    record_count: int  # whole records the file holds
    fields: list

    def record_offset(self, number):
        return self.header_length + (number - 1) * self.record_length

    def field_named(self, name):
        return next(f for f in self.fields if f.name == name)

    def fields_of_type(self, letter):
        return [f for f in self.fields if f.type == letter]


def read_table(data):
    header_length, record_length = struct.unpack_from("<HH", data, 8)
    fields = []
    position, in_record = 32, 1
    while position + 32 <= header_length and data[position] != 13:
        name = data[position:position + 11].split(b"\0")[0].decode("ascii")
        type_letter = chr(data[position + 11]).upper()
        width, decimals = data[position + 16], data[position + 17]
        if type_letter == "C":
            width, decimals = width + 256 * decimals, 0
        fields.append(Field(name, type_letter, position, in_record, width, decimals))
        in_record += width
        position += 32
    count = (len(data) - header_length) // record_length
    return Table(header_length, record_length, count, fields)


@dataclass
class Block:
    offset: int
    depth: int  # the root is at depth 1
    parent: int  # offset of the parent block, 0 for the root
    count: int
    slots: list  # offsets of the items within the block, in key order (count + 1 of them)
    children: list  # child offset of each item used (count + 1 in a branch)
    records: list  # record number of each key
    keys: list

    @property
    def is_leaf(self):
        return self.children[0] == 0


@dataclass
class Index:
    key_size: int
    item_size: int
    max_items: int
    root: int
    expression: str
    blocks: list = field(default_factory=list)  # in the order a walk from the root meets them

    def leaves(self):
        return [b for b in self.blocks if b.is_leaf]

    def branches(self):
        return [b for b in self.blocks if not b.is_leaf]

    def depth(self):
        return max(b.depth for b in self.blocks)

    def block_at(self, offset):
        return next(b for b in self.blocks if b.offset == offset)


def read_index(data):
    root, = struct.unpack_from("<I", data, 4)
    item_size, key_size, _decimals, max_items, _half = struct.unpack_from("<HHHHH", data, 12)
    expression = data[22:278].split(b"\0")[0].decode("latin-1").strip()
    index = Index(key_size, item_size, max_items, root, expression)

    def visit(offset, depth, parent):
        count, = struct.unpack_from("<H", data, offset)
        slots = list(struct.unpack_from("<%dH" % (max_items + 1), data, offset + 2))
        children, records, keys = [], [], []
        for i in range(count + 1):
            child, record = struct.unpack_from("<II", data, offset + slots[i])
            children.append(child)
            records.append(record)
            keys.append(bytes(data[offset + slots[i] + 8:offset + slots[i] + 8 + key_size]))
        block = Block(offset, depth, parent, count, slots, children, records[:count], keys[:count])
        index.blocks.append(block)
        if not block.is_leaf:
            for child in children:
                visit(child, depth + 1, offset)

    visit(root, 1, 0)
    return index


def read_group(data):
    count, = struct.unpack_from("<H", data, 0)
    names, position = [], 2
    for _ in range(count):
        length, = struct.unpack_from("<H", data, position)
        names.append(data[position + 2:position + 2 + length].decode("latin-1"))
        position += 2 + length
    return names
