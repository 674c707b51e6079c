#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the hostile shapes whose time and memory bench/compare.sh measures into FOLDER:
wide-empty.xml (20,000 columns, 100,000 empty rows), huge-cell.xml (one cell of SIZE MB),
schema-order.xml and reverse-order.xml (the same 100,000 rows of 23 cells, in schema order and
reversed).  Usage: hostile-shapes.py FOLDER [SIZE]"""
import os
import sys

folder = sys.argv[1]
huge_mb = int(sys.argv[2]) if len(sys.argv) > 2 else 200
HEAD = ('<?xml version="1.0" standalone="yes"?>\n<NewDataSet>\n'
        '<xs:schema id="NewDataSet" xmlns="" xmlns:xs="http://www.w3.org/2001/XMLSchema" '
        'xmlns:msdata="urn:schemas-microsoft-com:xml-msdata">\n'
        '<xs:element name="NewDataSet" msdata:IsDataSet="true"><xs:complexType>'
        '<xs:choice minOccurs="0" maxOccurs="unbounded"><xs:element name="T"><xs:complexType>'
        '<xs:sequence>\n')
TAIL = '</xs:sequence></xs:complexType></xs:element></xs:choice></xs:complexType></xs:element>\n</xs:schema>\n'


def write(name, columns, rows):
    with open(os.path.join(folder, name), 'w', encoding='utf-8') as out:
        out.write(HEAD)
        for c in columns:
            out.write(f'<xs:element name="{c}" type="xs:string" minOccurs="0" />\n')
        out.write(TAIL)
        for row in rows:
            out.write(row)
        out.write('</NewDataSet>\n')


os.makedirs(folder, exist_ok=True)
write('wide-empty.xml', [f'C{i}' for i in range(20000)], ('<T />\n' for _ in range(100000)))
write('huge-cell.xml', ['A'], ['<T><A>', 'x' * (huge_mb << 20), '</A></T>\n'])
names = [f'Column{i}' for i in range(23)]


def row(i, order):
    return '<T>' + ''.join(f'<{names[c]}>value {i} of {c}</{names[c]}>' for c in order) + '</T>\n'


write('schema-order.xml', names, (row(i, range(23)) for i in range(100000)))
write('reverse-order.xml', names, (row(i, range(22, -1, -1)) for i in range(100000)))
