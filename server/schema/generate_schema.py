#!/usr/bin/env python3
"""Turns the schema description (<schema>.tsv beside this file) into the DDL of both servers.

Usage: generate_schema.py DESCRIPTION_DIR EMBEDDED_OUT_DIR POSTGRES_OUT_DIR SCHEMA...
       generate_schema.py --listing DESCRIPTION_DIR SCHEMA...

For each schema it writes EMBEDDED_OUT_DIR/<schema>.sql (SQLite, Oracle type names) and
POSTGRES_OUT_DIR/<schema>.sql (PostgreSQL types, lower-case names). With --listing it prints
all of them instead, the embedded server's first, each after a line naming it: the reference
listing that tests/server/schema_ddl.sql keeps. Every statement may run again
on a server that already has the objects. Malformed or inconsistent lines stop the build with file
and line. The layout of the description is in server/README.md ("Schema description").
"""

import os
import re
import sys


class DescriptionError(Exception):
    pass


TYPE_PATTERN = re.compile(r'^(NUMBER|DATE|BLOB|CLOB|VARCHAR2\((\d+)\))$')
DEFAULT_PATTERN = re.compile(r"^('[^']*'|-?\d+(\.\d+)?)$")
NAME_PATTERN = re.compile(r'^[A-Z][A-Z0-9_]{0,62}$')
NUMBER_PATTERN = re.compile(r'^-?\d+(\.\d+)?$')
COLUMN_FLAGS = {'not null', 'sequence'}


class Column:
    def __init__(self, name, type_, flags, default):
        self.name = name
        self.type = type_
        self.not_null = 'not null' in flags or 'sequence' in flags
        self.sequence = 'sequence' in flags
        self.default = default

    def length(self):
        match = TYPE_PATTERN.match(self.type)
        return int(match.group(2)) if match.group(2) else None


class Table:
    def __init__(self, name, clustered):
        self.name = name
        self.clustered = clustered
        self.columns = []
        self.key = []
        self.closed = False  # no more columns once the key line is read

    def column(self, name, where):
        for column in self.columns:
            if column.name == name:
                return column
        raise DescriptionError(f'{where}: {self.name} has no column {name}')


# Statements of one schema in description order, each a small record the writers render.
class Schema:
    def __init__(self, name):
        self.name = name
        self.items = []   # ('table', Table) | ('index', dict) | ('drop-index', name) | ...
        self.tables = {}


def fields_of(path):
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip('\n')
            if not line.strip() or line.startswith('#'):
                continue
            yield f'{os.path.basename(path)}:{number}', line.split('\t')


def need(where, fields, least, most):
    if not least <= len(fields) <= most:
        raise DescriptionError(f'{where}: {fields[0]} takes {least - 1} to {most - 1} fields, '
                               f'found {len(fields) - 1}')


def name_list(where, text):
    names = [n for n in text.split(',') if n]
    if not names or any(not NAME_PATTERN.match(n) for n in names):
        raise DescriptionError(f'{where}: bad column list "{text}"')
    return names


def checked_name(where, text):
    if not NAME_PATTERN.match(text):
        raise DescriptionError(f'{where}: bad name "{text}"')
    return text


def read_schema(directory, name):
    schema = Schema(name.upper())
    table = None
    rows = None
    for where, fields in fields_of(os.path.join(directory, f'{name}.tsv')):
        kind = fields[0]
        if kind == 'table':
            need(where, fields, 2, 3)
            flags = fields[2] if len(fields) > 2 else ''
            if flags not in ('', 'clustered'):
                raise DescriptionError(f'{where}: unknown table flag "{flags}"')
            table = Table(checked_name(where, fields[1]), flags == 'clustered')
            if table.name in schema.tables:
                raise DescriptionError(f'{where}: {table.name} described twice')
            schema.tables[table.name] = table
            schema.items.append(('table', table))
            rows = None
        elif kind == 'column':
            need(where, fields, 3, 5)
            if table is None or table.closed:
                raise DescriptionError(f'{where}: a column belongs after its table, before its key')
            flags = fields[3] if len(fields) > 3 else ''
            if flags and flags not in COLUMN_FLAGS:
                raise DescriptionError(f'{where}: unknown column flag "{flags}"')
            type_, default = fields[2], fields[4] if len(fields) > 4 else ''
            if not TYPE_PATTERN.match(type_):
                raise DescriptionError(f'{where}: unknown type "{type_}"')
            if default and not DEFAULT_PATTERN.match(default):
                raise DescriptionError(f'{where}: a default is a number or a quoted text')
            column = Column(checked_name(where, fields[1]), type_, flags, default)
            if any(c.name == column.name for c in table.columns):
                raise DescriptionError(f'{where}: column {column.name} described twice')
            if column.sequence:
                if type_ != 'NUMBER' or table.clustered or table.columns:
                    raise DescriptionError(
                        f'{where}: a sequence key is the first NUMBER column of a heap table')
                table.key = [column.name]
            table.columns.append(column)
        elif kind == 'key':
            need(where, fields, 2, 2)
            if table is None or table.key:
                raise DescriptionError(f'{where}: one key per table, after its columns')
            table.key = name_list(where, fields[1])
            table.closed = True
            for column in table.key:
                if not table.column(column, where).not_null:
                    raise DescriptionError(f'{where}: key column {column} must be not null')
        elif kind == 'index':
            need(where, fields, 3, 5)
            if table is None:
                raise DescriptionError(f'{where}: an index belongs after its table')
            index = {
                'name': checked_name(where, fields[1]),
                'table': table,
                'columns': name_list(where, fields[2]),
                'include': name_list(where, fields[3]) if len(fields) > 3 and fields[3] else [],
                'unique': len(fields) > 4 and fields[4] == 'unique',
            }
            if len(fields) > 4 and fields[4] not in ('', 'unique'):
                raise DescriptionError(f'{where}: unknown index flag "{fields[4]}"')
            for column in index['columns'] + index['include']:
                table.column(column, where)
            schema.items.append(('index', index))
        elif kind in ('drop-index', 'drop-table'):
            need(where, fields, 2, 2)
            schema.items.append((kind, checked_name(where, fields[1])))
        elif kind == 'rows':
            need(where, fields, 4, 4)
            target = schema.tables.get(fields[1])
            if target is None or not target.key:
                raise DescriptionError(f'{where}: rows go into a described table with a key')
            if fields[3] not in ('update', 'keep'):
                raise DescriptionError(f'{where}: rows are "update" or "keep"')
            columns = [target.column(c, where) for c in name_list(where, fields[2])]
            if not set(target.key) <= {c.name for c in columns}:
                raise DescriptionError(f'{where}: rows give every key column')
            rows = {'table': target, 'columns': columns, 'update': fields[3] == 'update',
                    'values': []}
            schema.items.append(('rows', rows))
        elif kind == 'row':
            if rows is None:
                raise DescriptionError(f'{where}: a row belongs after its rows line')
            need(where, fields, len(rows['columns']) + 1, len(rows['columns']) + 1)
            for column, value in zip(rows['columns'], fields[1:]):
                check_value(where, column, value)
            rows['values'].append(fields[1:])
        else:
            raise DescriptionError(f'{where}: unknown line kind "{kind}"')
    for item_kind, item in schema.items:
        if item_kind == 'table' and not item.key and item.clustered:
            raise DescriptionError(f'{name}.tsv: clustered table {item.name} has no key')
    return schema


def check_value(where, column, value):
    if column.type == 'NUMBER':
        if not NUMBER_PATTERN.match(value):
            raise DescriptionError(f'{where}: {column.name} takes a number')
    elif column.length() is not None and len(value) > column.length():
        raise DescriptionError(f'{where}: {column.name} holds at most {column.length()} characters')


def quoted(value):
    return "'" + value.replace("'", "''") + "'"


def literal(column, value):
    return value if column.type == 'NUMBER' else quoted(value)


class Writer:
    """What both servers' DDL shares; each server's class gives its spelling of names, types,
    sequence keys and clustering."""

    SEQUENCE_KEY = ''

    def __init__(self, schema):
        self.schema = self.spell(schema.name)

    def spell(self, name):
        return name

    def qualified(self, name):
        return f'{self.schema}.{self.spell(name)}'

    def type(self, column):
        return column.type

    def table_suffix(self, table):
        return ''

    def column(self, column, single_key):
        name = self.spell(column.name)
        if column.sequence:
            return f'{name} {self.SEQUENCE_KEY}'
        text = f'{name} {self.type(column)}'
        if column.default:
            text += f' DEFAULT {column.default}'
        if column.not_null:
            text += ' NOT NULL'
        if single_key:
            text += ' PRIMARY KEY'
        return text

    def table(self, table):
        single = table.key[0] if len(table.key) == 1 else None
        lines = [self.column(c, c.name == single) for c in table.columns]
        if len(table.key) > 1:
            lines.append(f'PRIMARY KEY ({", ".join(self.spell(k) for k in table.key)})')
        return (f'CREATE TABLE IF NOT EXISTS {self.qualified(table.name)} (\n    ' +
                ',\n    '.join(lines) + f'\n){self.table_suffix(table)};')

    def drop_index(self, name):
        return f'DROP INDEX IF EXISTS {self.qualified(name)};'

    def rows(self, rows):
        return upsert(self.qualified(rows['table'].name), rows, self.spell)


class Embedded(Writer):
    """SQLite: Oracle type names as declared types, clustered tables WITHOUT ROWID."""

    SEQUENCE_KEY = 'INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT'

    def table_suffix(self, table):
        return ' WITHOUT ROWID' if table.clustered else ''

    def index(self, index):
        # No INCLUDE here: the covered columns follow the key columns, except the table's key,
        # which every index of a clustered table carries already.
        table = index['table']
        carried = set(table.key) if table.clustered else set()
        columns = index['columns'] + [c for c in index['include'] if c not in carried]
        unique = 'UNIQUE ' if index['unique'] else ''
        return (f'CREATE {unique}INDEX IF NOT EXISTS {self.qualified(index["name"])}\n'
                f'    ON {table.name} ({", ".join(columns)});')

    def drop_table(self, name):
        # The pages of a dropped table are overwritten with zeros.
        return (f'PRAGMA {self.schema}.secure_delete = ON;\n'
                f'DROP TABLE IF EXISTS {self.qualified(name)};\n'
                f'PRAGMA {self.schema}.secure_delete = OFF;')


class Postgres(Writer):
    """PostgreSQL: lower-case names, numeric/varchar/timestamp types, INCLUDE for covered
    columns, identity columns for sequence keys. Clustering is the embedded server's alone."""

    SEQUENCE_KEY = 'bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY'
    TYPES = {'NUMBER': 'numeric', 'DATE': 'timestamp(0) without time zone', 'BLOB': 'bytea',
             'CLOB': 'text'}

    def spell(self, name):
        return name.lower()

    def type(self, column):
        length = column.length()
        return f'varchar({length})' if length is not None else self.TYPES[column.type]

    def index(self, index):
        unique = 'UNIQUE ' if index['unique'] else ''
        columns = ', '.join(map(self.spell, index['columns']))
        include = ', '.join(map(self.spell, index['include']))
        include = f' INCLUDE ({include})' if include else ''
        return (f'CREATE {unique}INDEX IF NOT EXISTS {self.spell(index["name"])}\n'
                f'    ON {self.qualified(index["table"].name)} ({columns}){include};')

    def drop_table(self, name):
        return f'DROP TABLE IF EXISTS {self.qualified(name)};'


def upsert(table, rows, spell):
    """INSERT of the rows that both servers parse alike: a row already there is updated
    ("update") or left as it is ("keep")."""
    columns = rows['columns']
    key = rows['table'].key
    values = ',\n'.join(
        '    (' + ', '.join(literal(c, v) for c, v in zip(columns, row)) + ')'
        for row in rows['values'])
    others = [c.name for c in columns if c.name not in key]
    if rows['update'] and others:
        action = 'DO UPDATE SET ' + ', '.join(f'{spell(c)} = excluded.{spell(c)}' for c in others)
    else:
        action = 'DO NOTHING'
    names = ', '.join(spell(c.name) for c in columns)
    conflict = ', '.join(spell(k) for k in key)
    return (f'INSERT INTO {table} ({names}) VALUES\n{values}\n'
            f'ON CONFLICT ({conflict}) {action};')


def render(schema, writer):
    out = [f'-- Schema {schema.name}, generated from server/schema/{schema.name.lower()}.tsv by '
           'generate_schema.py; do not edit.']
    for kind, item in schema.items:
        if kind == 'table':
            out.append(writer.table(item))
        elif kind == 'index':
            out.append(writer.index(item))
        elif kind == 'drop-index':
            out.append(writer.drop_index(item))
        elif kind == 'drop-table':
            out.append(writer.drop_table(item))
        elif kind == 'rows' and item['values']:
            out.append(writer.rows(item))
    return '\n'.join(out) + '\n'


def write_if_changed(path, text):
    try:
        with open(path, encoding='utf-8') as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(path, 'w', encoding='utf-8') as f:
        f.write(text)


WRITERS = (('embedded', Embedded), ('postgres', Postgres))


def main(argv):
    listing = len(argv) > 2 and argv[1] == '--listing'
    if len(argv) < (4 if listing else 5):
        print(__doc__, file=sys.stderr)
        return 2
    directory, names = (argv[2], argv[3:]) if listing else (argv[1], argv[4:])
    try:
        schemas = [read_schema(directory, name) for name in names]
    except (DescriptionError, OSError) as error:
        print(f'generate_schema.py: {error}', file=sys.stderr)
        return 1
    if listing:
        for server, writer in WRITERS:
            for schema in schemas:
                sys.stdout.write(f'-- ==== {server}/{schema.name.lower()}.sql\n' +
                                 render(schema, writer(schema)))
        return 0
    for out_dir, writer in ((argv[2], Embedded), (argv[3], Postgres)):
        os.makedirs(out_dir, exist_ok=True)
        for schema in schemas:
            write_if_changed(os.path.join(out_dir, f'{schema.name.lower()}.sql'),
                             render(schema, writer(schema)))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
