#!/usr/bin/env python3
# Writes the golden HTML template files from the byte layout alone (independent of the C++ writer).
import struct


def field(text, width):
    b = text.encode()
    assert len(b) < width
    return b + b'\0' * (width - len(b))


def template(images, password, rows, select):
    record = (field('/srv/inc/DHeader.inc', 512) + field('/srv/inc/DFooter.inc', 512) +
              field('<th bgcolor="#000000"><font color="#FFFFFF"> ::DATA </font></th>', 512) +
              field('<tr BGCOLOR="#FFFFCC"> ::DATA </tr>', 512) +
              field('<tr BGCOLOR="#FFFFFF"> ::DATA </tr>', 512) +
              field('<td> ::DATA </td>', 512) + field('<td align="right"> ::DATA </td>', 512) +
              field('/srv/www/people', 512) +
              b''.join(field(image, 256) for image in images) +
              field('staff_', 32) + field('ada', 64) + field(password, 64) + field('Sales', 64) +
              struct.pack('<ii', rows, len(select)))
    assert len(record) == 5352
    return record + select


select = 'SELECT id, name FROM people ORDER BY id'.encode()
open('pages.het', 'wb').write(template(['', '', '', ''], '', 25, select))
# One page, image links, a SELECT with a non-ASCII literal, and a password written before
# passwords were protected.
select = "SELECT name FROM people WHERE city = 'Zürich'".encode()
open('images-clear-password.het', 'wb').write(
    template(['img/first.gif', 'img/prev.gif', 'img/next.gif', 'img/last.gif'], 's3cret', -1, select))
