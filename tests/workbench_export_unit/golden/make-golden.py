#!/usr/bin/env python3
# Writes the golden template files from the byte layout alone (independent of the C++ writer).
import struct


def field(text, width):
    b = text.encode()
    assert len(b) < width
    return b + b'\0' * (width - len(b))


sel = b"SELECT id, name FROM people ORDER BY id"
text = (b'1' + struct.pack('<i', len(sel)) + field('/tmp/people.txt', 256) + field(',', 64) +
        field('ada', 64) + field('', 64) + field('Sales', 64) + bytes([0, 1, 1, 0]) + sel)
assert len(text) == 521 + len(sel)
open('text.sxt', 'wb').write(text)

ins = b"insert into \"public\".\"people\" (\"id\", \"name\") values(?,?)"


def transfer(source_password, target_password):
    records = (field('id', 128) + struct.pack('<h', 1) + field('name', 128) + struct.pack('<h', 1) +
               field('', 128) + struct.pack('<h', 0))
    select = b"SELECT id, name, note FROM people"
    t = (b'0' + struct.pack('<iii', len(select), len(ins), 3) + field('ada', 64) +
         field(source_password, 64) + field('Sales', 64) + field('bob', 64) +
         field(target_password, 64) + field('Archive', 64) + field('people', 128) +
         field('public', 128) + select + ins + records)
    assert len(t) == 653 + len(select) + len(ins) + 3 * 130
    return t


open('transfer.sxt', 'wb').write(transfer('', ''))
# A template written before passwords were protected.
open('clear-passwords.sxt', 'wb').write(transfer('s3cret', 'top;secret'))
