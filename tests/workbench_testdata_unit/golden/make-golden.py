#!/usr/bin/env python3
# Writes the golden test-data templates from the item layout alone (independent of the C++ writer):
# texts as a 4-byte little-endian length and their bytes, bools and integers as 4 bytes.
import struct


def text(value):
    b = value.encode()
    return struct.pack('<i', len(b)) + b


def flag(value):
    return struct.pack('<i', 1 if value else 0)


def number(value):
    return struct.pack('<i', value)


def options():
    # autoCommit, autoRollback, interimRows, interimQuery, runInterimQuery, tableName, rowCount,
    # useTransaction
    return (flag(False) + flag(True) + text('250') + text('update marks set n = n + 1') +
            flag(True) + text('public.people') + text('5000') + flag(True))


def column(name, data_type, type_name, kind, extra):
    c = dict(allowDecimals=False, bitOn=False, cacheSize='1000', groupPercent='100',
             increment='', sourceField='', fileName='', sequentialRead=False, withTime=True,
             ignored=False, autoNumber=False, isForeignKey=False, isPrimaryKey=False,
             rangeFrom='', maxLength=False, recordsPerDay='', padding='', nullPercent=30,
             numericKey=True, sequenceStart='', format='', sourceTable='', sourceOwner='',
             tokenNumber='', rangeTo='')
    c.update(extra)
    return (flag(c['allowDecimals']) + flag(c['bitOn']) + text(c['cacheSize']) +
            text(c['groupPercent']) + text(name) + number(data_type) + text(type_name) +
            text(c['increment']) + text(c['sourceField']) + text(c['fileName']) +
            flag(c['sequentialRead']) + flag(c['withTime']) + flag(c['ignored']) +
            flag(c['autoNumber']) + flag(c['isForeignKey']) + flag(c['isPrimaryKey']) +
            text(c['rangeFrom']) + flag(c['maxLength']) + text(c['recordsPerDay']) +
            text(c['padding']) + number(c['nullPercent']) + flag(c['numericKey']) + number(kind) +
            text(c['sequenceStart']) + text(c['format']) + text(c['sourceTable']) +
            text(c['sourceOwner']) + text(c['tokenNumber']) + text(c['rangeTo']))


def template(password):
    columns = [
        column('id', 4, 'int4', 2, dict(isPrimaryKey=True, rangeFrom='5', increment='10',
                                         sequenceStart='5', nullPercent=0)),
        column('code', 12, 'varchar', 2, dict(format='$$-###', maxLength=True, sequenceStart='AA-000',
                                              padding='0', numericKey=False)),
        column('city', 12, 'varchar', 3, dict(fileName='/tmp/cities.txt', tokenNumber='2',
                                              sequentialRead=True, cacheSize='50',
                                              groupPercent='10')),
        column('owner_id', 4, 'int4', 4, dict(isForeignKey=True, sourceTable='owners',
                                              sourceOwner='public', sourceField='id',
                                              nullPercent=0)),
        column('born', 93, 'timestamp', 2, dict(rangeFrom='1990,1,1,0,0,0,0,',
                                                rangeTo='2000,12,31,0,0,0,0,', withTime=False,
                                                recordsPerDay='24', allowDecimals=True,
                                                bitOn=True, ignored=True, autoNumber=True)),
    ]
    return (text('Sabrel Data Template File') + text('Sales') + text('ada') + text(password) +
            number(len(columns)) + options() + b''.join(columns))


open('people.tdt', 'wb').write(template(''))
open('clear-password.tdt', 'wb').write(template('s3cret;x'))
