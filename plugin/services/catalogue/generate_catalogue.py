#!/usr/bin/env python3
"""Turns the service catalogue data (*.tsv beside this file) into C++ registration tables.

Usage: generate_catalogue.py CATALOGUE_DIR OUTPUT_DIR MODULE...

For each module it writes OUTPUT_DIR/<MODULE>.cpp with constant descriptors (types, members,
interfaces, operation and parameter details) and the module's start-up function. Malformed or
inconsistent lines stop the build with file and line.
"""

import os
import re
import sys

BUILTINS = {
    'string': 'String', 'int': 'Int', 'long': 'Long', 'short': 'Short',
    'unsignedByte': 'UnsignedByte', 'double': 'Double', 'boolean': 'Boolean',
    'decimal': 'Decimal', 'dateTime': 'DateTime', 'anyType': 'AnyType',
}
VALUE_TYPES = {'int', 'long', 'short', 'unsignedByte', 'double', 'boolean', 'decimal', 'dateTime'}
FLAG_WORDS = {'optional': 1, 'unbounded': 2, 'nillable': 4, 'unqualified': 8, 'reference': 128}
FREIGHT_FILES = ['freight_messages.tsv', 'freight_generic.tsv', 'freight_domain.tsv',
                 'freight_enums.tsv', 'freight_arrays.tsv']


class CatalogueError(Exception):
    pass


def rows(path):
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip('\n')
            if not line or line.startswith('#'):
                continue
            yield f'{os.path.basename(path)}:{number}', line.split('\t')


def need(where, fields, count):
    if len(fields) < count:
        raise CatalogueError(f'{where}: expected {count} columns, found {len(fields)}')


# ---------------------------------------------------------------------------------------------
# Data model

class Type:
    def __init__(self, kind, ns, xml, where):
        self.kind = kind          # class | enum | array | string | stream
        self.ns = ns              # namespace key or literal
        self.xml = xml
        self.where = where
        self.members = []         # class: (name, typeref, flagspec, where)
        self.values = []          # enum
        self.partial = None
        self.item = None          # array: typeref
        self.services = set()
        self.element = False      # also registered as global element
        self.key = xml


class Ref:
    """A resolved reference to a type: builtin name or Type, with nillable mark."""

    def __init__(self, builtin=None, type_=None, nillable=False, special=None):
        self.builtin = builtin
        self.type = type_
        self.nillable = nillable
        self.special = special    # 'xmldocument'

    def kind(self):
        if self.builtin:
            return 'builtin'
        if self.special:
            return self.special
        return self.type.kind


def split_ref(token):
    nillable = token.endswith('?')
    token = token.rstrip('?')
    name, _, key = token.partition('@')
    return name, key, nillable


class Pool:
    """Types that references resolve against."""

    def __init__(self):
        self.types = []
        self.by_name = {}

    def add(self, t):
        self.types.append(t)
        self.by_name.setdefault(t.key, []).append(t)

    def resolve(self, where, token):
        name, key, nillable = split_ref(token)
        if name in BUILTINS and not key:
            return Ref(builtin=name, nillable=nillable)
        if name == 'xmldocument':
            return Ref(special='xmldocument')
        found = self.by_name.get(name, [])
        if key:
            found = [t for t in found if t.ns == key]
        if len(found) != 1:
            what = 'unknown' if not found else 'ambiguous (add @namespace)'
            raise CatalogueError(f'{where}: type {token} is {what}')
        return Ref(type_=found[0], nillable=nillable)


def parse_namespaces(path):
    uris = {}
    for where, f in rows(path):
        need(where, f, 2)
        uris[f[0]] = re.sub(r'\$\{([^}]+)\}', lambda m: uris[m.group(1)], f[1])
    return uris


def parse_freight(directory):
    pool = Pool()
    current = None
    for name in FREIGHT_FILES:
        for where, f in rows(os.path.join(directory, name)):
            kind = f[0]
            if kind == 'class':
                need(where, f, 4)
                current = Type('class', f[1], f[2], where)
                current.services = set(f[3].split(','))
                current.element = True
                pool.add(current)
            elif kind == 'member':
                need(where, f, 3)
                if current is None:
                    raise CatalogueError(f'{where}: member outside a class')
                current.members.append((f[1], f[2], f[3] if len(f) > 3 else '', where))
            elif kind in ('retorno', 'paginacao'):
                need(where, f, 4)
                t = Type('class', 'SGT.WebService', f[1], where)
                t.services = set(f[3].split(','))
                t.element = True
                if kind == 'retorno':
                    t.members = [('CodigoMensagem', 'int', '', where),
                                 ('DataRetorno', 'string', '', where),
                                 ('Mensagem', 'string', '', where), ('Objeto', f[2], '', where),
                                 ('Status', 'boolean', '', where)]
                else:
                    t.members = [('Itens', f[2], '', where),
                                 ('NumeroTotalDeRegistro', 'int', '', where)]
                pool.add(t)
                current = None
            elif kind == 'enum':
                need(where, f, 5)
                t = Type('enum', f[1], f[2], where)
                t.services = set(f[3].split(','))
                t.values = f[4].split(',')
                if len(f) > 5 and f[5].startswith('partial='):
                    t.partial = int(f[5][8:])
                pool.add(t)
                current = None
            elif kind == 'array':
                need(where, f, 3)
                t = Type('stream' if f[2] == 'StreamBody' else 'array', f[1], f[2], where)
                pool.add(t)
                current = None
            else:
                raise CatalogueError(f'{where}: unknown row kind {kind}')
    # Array items: ArrayOfX holds X of the array's own namespace (builtins in Arrays).
    for t in pool.types:
        if t.kind != 'array':
            continue
        item = t.xml[len('ArrayOf'):]
        if not t.xml.startswith('ArrayOf') or not item:
            raise CatalogueError(f'{t.where}: array name must be ArrayOf<item>')
        t.item = item if t.ns == 'Arrays' else f'{item}@{t.ns}'
    return pool


class Operation:
    def __init__(self, name, result, where, extra):
        self.name = name
        self.result = result
        self.where = where
        self.params = []          # (name, typeref token, mode)
        self.extra = extra


class Interface:
    def __init__(self, f, where):
        need(where, f, 8)
        self.name, self.guid, self.ns, self.encoding, self.action, self.style, self.details = f[1:8]
        self.options = dict(o.split('=', 1) for o in f[8:] if '=' in o)
        if self.style not in ('document', 'rpc'):
            raise CatalogueError(f'{where}: style must be document or rpc')
        if self.details not in ('datacontract', 'unqualified', '-'):
            raise CatalogueError(f'{where}: unknown operation details rule {self.details}')
        self.where = where
        self.operations = []


class Module:
    def __init__(self, name):
        self.name = name
        self.interfaces = []
        self.freight_service = None
        self.pool = Pool()        # partner types
        self.partner_types = []


def parse_module(directory, name):
    module = Module(name)
    ns = None
    current_class = None
    current_op = None
    for where, f in rows(os.path.join(directory, name + '.tsv')):
        kind = f[0]
        if kind == 'interface':
            module.interfaces.append(Interface(f, where))
        elif kind == 'operation':
            need(where, f, 3)
            if not module.interfaces:
                raise CatalogueError(f'{where}: operation before any interface')
            extra = dict(o.split('=', 1) for o in f[3:] if '=' in o)
            current_op = Operation(f[1], None if f[2] == '-' else f[2], where, extra)
            module.interfaces[-1].operations.append(current_op)
        elif kind == 'param':
            need(where, f, 4)
            if current_op is None:
                raise CatalogueError(f'{where}: param outside an operation')
            if f[3] not in ('in', 'inout', 'out'):
                raise CatalogueError(f'{where}: mode must be in, inout or out')
            current_op.params.append((f[1], f[2], f[3]))
        elif kind == 'contract':
            need(where, f, 3)
            module.freight_service = f[2]
        elif kind == 'namespace':
            need(where, f, 2)
            ns = f[1]
        elif kind == 'class':
            need(where, f, 2)
            xml, _, number = f[1].partition('#')
            current_class = Type('class', ns, xml, where)
            current_class.key = f[1]
            current_class.element = len(f) > 2 and f[2] == 'element'
            module.pool.add(current_class)
            module.partner_types.append(current_class)
        elif kind == 'member':
            need(where, f, 3)
            if current_class is None:
                raise CatalogueError(f'{where}: member outside a class')
            words = [w for w in (f[3] if len(f) > 3 else '').split(',') if w]
            for w in words:
                if w not in FLAG_WORDS and w != 'itemname':
                    raise CatalogueError(f'{where}: unknown flag {w}')
            current_class.members.append((f[1], f[2], words, where))
        elif kind == 'array':
            need(where, f, 3)
            t = Type('array', ns, f[1], where)
            t.item = f[2]
            t.element = len(f) > 3 and f[3] == 'element'
            module.pool.add(t)
            module.partner_types.append(t)
            current_class = None
        elif kind == 'string':
            need(where, f, 2)
            t = Type('string', ns, f[1], where)
            module.pool.add(t)
            module.partner_types.append(t)
            current_class = None
        else:
            raise CatalogueError(f'{where}: unknown row kind {kind}')
    return module


# ---------------------------------------------------------------------------------------------
# Selection of a module's types

def freight_selection(module, pool):
    service = module.freight_service
    declared = [t for t in pool.types if service in t.services]
    chosen = set(declared)
    # Arrays (and any declared type) come in through what the operations and chosen classes use.
    pending = []
    for intf in module.interfaces:
        for op in intf.operations:
            tokens = [p[1] for p in op.params] + ([op.result] if op.result else [])
            for tok in tokens:
                pending.append((op.where, tok))
    for t in declared:
        for m in t.members:
            pending.append((m[3], m[1]))
    reached = set()
    while pending:
        where, tok = pending.pop()
        ref = pool.resolve(where, tok)
        if ref.type is None or ref.type in reached:
            continue
        t = ref.type
        reached.add(t)
        if t.kind in ('array', 'stream'):
            chosen.add(t)
            if t.item:
                pending.append((t.where, t.item))
        elif t not in chosen:
            raise CatalogueError(f'{where}: {t.xml} ({t.ns}) is used by {service} but its '
                                 f'service list ({t.where}) does not name it')
    order = {id(t): i for i, t in enumerate(pool.types)}
    return sorted(chosen, key=lambda t: order[id(t)])


# ---------------------------------------------------------------------------------------------
# Code generation

def cstr(s):
    if s is None:
        return 'nullptr'
    return '"' + s.replace('\\', '\\\\').replace('"', '\\"') + '"'


class Emitter:
    def __init__(self, module, types, uris, freight):
        self.module = module
        self.types = types
        self.uris = uris
        self.freight = freight
        self.pool = freight if freight else module.pool
        self.used = set()
        self.names = {}           # (id(type), 'type'|'element') -> class name
        self.index = {}           # same key -> index in kTypes
        self.entries = []         # descriptors in kTypes order
        self.steps = []

    def uri(self, key):
        if key in self.uris:
            return self.uris[key]
        if key.startswith('urn:') or key.startswith('http'):
            return key
        raise CatalogueError(f'{self.module.name}: unknown namespace {key}')

    def unique(self, base, first=None):
        if first is None and base not in self.used:
            self.used.add(base)
            return base
        n = first or 2
        while f'{base}{n}' in self.used:
            n += 1
        self.used.add(f'{base}{n}')
        return f'{base}{n}'

    def member_flags(self, where, token, spec):
        ref = self.pool.resolve(where, token)
        if self.freight:
            flags = 0 if spec == 'required' else 1
            if spec not in ('', 'required'):
                raise CatalogueError(f'{where}: member flag must be empty or required')
            if ref.nillable or (ref.builtin and ref.builtin not in VALUE_TYPES) or \
                    (ref.type and ref.type.kind in ('class', 'array')):
                flags |= 4
            return ref, flags, ref.type is not None and ref.type.kind == 'array'
        flags = sum(FLAG_WORDS[w] for w in spec if w in FLAG_WORDS)
        if ref.nillable:
            flags |= 4
        return ref, flags, 'itemname' in spec

    def plan(self):
        infos = [t for t in self.types if t.kind != 'class']
        classes = [t for t in self.types if t.kind == 'class']
        if self.freight:
            infos.sort(key=lambda t: 0 if t.kind == 'enum' else 1)
        for t in infos:
            self.add(t, 'type', self.unique(t.xml))
            if t.element:
                self.add(t, 'element', self.unique(t.xml, 2))
        for t in classes:
            if t.element:
                self.add(t, 'type', self.unique(t.xml, 2))
                self.add(t, 'element', self.unique(t.xml))
            elif t.key != t.xml:
                self.add(t, 'type', self.unique(t.xml, 2))
            else:
                self.add(t, 'type', self.unique(t.xml))

    def add(self, t, role, name):
        self.names[(id(t), role)] = name
        self.index[(id(t), role)] = len(self.entries)
        self.entries.append((t, role, name))

    def ref_expr(self, ref, element=False):
        if ref.builtin:
            return f'&soap::xs::{BUILTINS[ref.builtin]}'
        if ref.special == 'xmldocument':
            return '&soap::xs::XmlDocumentType'
        key = (id(ref.type), 'element' if element and ref.type.element else 'type')
        if key not in self.index:
            raise CatalogueError(f'{self.module.name}: {ref.type.xml} is not registered here')
        return f'&kTypes[{self.index[key]}]'

    def generate(self):
        self.plan()
        out = []
        w = out.append
        mod = self.module.name
        w(f'// Generated by generate_catalogue.py from catalogue/{mod}.tsv'
          + (' and catalogue/freight_*.tsv' if self.freight else '') + '. Do not edit.')
        w('#include "catalogue.h"')
        w('')
        w(f'namespace {mod} {{')
        w('namespace {')
        w('')
        if self.entries:
            w(f'extern const soap::TypeInfo kTypes[{len(self.entries)}];')
        # Members and enumeration values.
        members, values, propnames = [], [], {}
        member_at, value_at = {}, {}
        for t, role, name in self.entries:
            if role != 'type':
                continue
            if t.kind == 'class':
                member_at[id(t)] = len(members)
                for mname, tok, spec, where in t.members:
                    ref, flags, items = self.member_flags(where, tok, spec)
                    members.append(f'    {{{cstr(mname)}, {self.ref_expr(ref)}, {flags}}},')
                    if items:
                        item = ref.type.item
                        item_xml = split_ref(item)[0]
                        propnames.setdefault(id(t), []).append(
                            (mname, f'[ArrayItemName="{item_xml}"]'))
            elif t.kind == 'enum':
                value_at[id(t)] = len(values)
                values.extend(f'    {cstr(v)},' for v in t.values)
        if members:
            w('constinit const soap::MemberInfo kMembers[] = {')
            out.extend(members)
            w('};')
        if values:
            w('constinit const char* const kValues[] = {')
            out.extend(values)
            w('};')
        w('')
        # Type descriptors.
        if self.entries:
            w(f'constinit const soap::TypeInfo kTypes[{len(self.entries)}] = {{')
        for t, role, name in self.entries:
            uri = cstr(self.uri(t.ns))
            if t.kind == 'class':
                if role == 'element':
                    parent = f'&kTypes[{self.index[(id(t), "type")]}]'
                    w(f'    {{soap::TypeKind::Class, {cstr(name)}, {cstr(t.xml)}, {uri}, {parent}}},')
                else:
                    mem = f'&kMembers[{member_at[id(t)]}]' if t.members else 'nullptr'
                    w(f'    {{soap::TypeKind::Class, {cstr(name)}, {cstr(t.xml)}, {uri}, nullptr, '
                      f'{mem}, {len(t.members)}}},')
            elif t.kind == 'enum':
                w(f'    {{soap::TypeKind::Enumeration, {cstr(name)}, {cstr(t.xml)}, {uri}, nullptr, '
                  f'nullptr, 0, &kValues[{value_at[id(t)]}], {len(t.values)}}},')
            elif t.kind == 'array':
                item = self.ref_expr(self.pool.resolve(t.where, t.item))
                w(f'    {{soap::TypeKind::Array, {cstr(name)}, {cstr(t.xml)}, {uri}, nullptr, '
                  f'nullptr, 0, nullptr, 0, {item}}},')
            elif t.kind == 'stream':
                w(f'    {{soap::TypeKind::ByteStream, {cstr(name)}, {cstr(t.xml)}, {uri}}},')
            elif t.kind == 'string':
                w(f'    {{soap::TypeKind::StringAlias, {cstr(name)}, {cstr(t.xml)}, {uri}}},')
        if self.entries:
            w('};')
        w('')
        # Registration steps: simple and array types, then each class with its item names and
        # its global element.
        steps = []
        for i, (t, role, name) in enumerate(self.entries):
            if t.kind != 'class':
                steps.append(f'    {{services::StepKind::XSInfo, &kTypes[{i}]}},')
        for i, (t, role, name) in enumerate(self.entries):
            if t.kind != 'class':
                continue
            steps.append(f'    {{services::StepKind::XSClass, &kTypes[{i}]}},')
            if role == 'type':
                for mname, attr in propnames.get(id(t), []):
                    steps.append(f'    {{services::StepKind::PropName, &kTypes[{i}], '
                                 f'{cstr(mname)}, {cstr(attr)}}},')
        if steps:
            w('constinit const services::TypeStep kSteps[] = {')
            out.extend(steps)
            w('};')
        w('')
        self.interfaces(out)
        w('}  // namespace')
        w('')
        w(f'const services::ModuleCatalogue& catalogue() {{')
        w(f'    static constexpr services::ModuleCatalogue kCatalogue{{{cstr(mod)}, kInterfaces, '
          f'{len(self.module.interfaces)}, {"kSteps" if steps else "nullptr"}, {len(steps)}}};')
        w('    return kCatalogue;')
        w('}')
        w('')
        w(f'void initialize() {{ services::registerCatalogue(catalogue()); }}')
        w('')
        w(f'}}  // namespace {mod}')
        return '\n'.join(out) + '\n'

    def interfaces(self, out):
        w = out.append
        params, ops, details, detail_ops = [], [], [], []
        intf_rows = []
        for n, intf in enumerate(self.module.interfaces):
            ns_uri = self.uri(intf.ns)
            element_results = intf.options.get('results') == 'element'
            op_first = len(ops)
            det_first = len(detail_ops)
            for op in intf.operations:
                first = len(params)
                for pname, tok, mode in op.params:
                    ref = self.pool.resolve(op.where, tok)
                    m = {'in': 'In', 'inout': 'InOut', 'out': 'Out'}[mode]
                    params.append(f'    {{{cstr(pname)}, {self.ref_expr(ref)}, '
                                  f'soap::ParamMode::{m}, {"true" if ref.nillable else "false"}}},')
                result = 'nullptr'
                if op.result:
                    result = self.ref_expr(self.pool.resolve(op.where, op.result), element_results)
                ops.append(f'    {{{cstr(op.name)}, {result}, &kParams[{first}], '
                           f'{len(params) - first}}},' if op.params else
                           f'    {{{cstr(op.name)}, {result}, nullptr, 0}},')
                if intf.details != '-':
                    detail_ops.append(self.operation_details(intf, op, details))
            intf_rows.append((intf, ns_uri, op_first, len(ops) - op_first, det_first,
                              len(detail_ops) - det_first))
        if params:
            w('constinit const soap::Parameter kParams[] = {')
            out.extend(params)
            w('};')
        w('constinit const soap::Operation kOperations[] = {')
        out.extend(ops)
        w('};')
        if details:
            w('constinit const services::ParamDetail kParamDetails[] = {')
            out.extend(details)
            w('};')
        if detail_ops:
            w('constinit const services::OperationDetail kOperationDetails[] = {')
            out.extend(detail_ops)
            w('};')
        w('constinit const soap::InterfaceType kInterfaceTypes[] = {')
        for intf, ns_uri, op_first, op_count, _, _ in intf_rows:
            w(f'    {{{cstr(intf.name)}, {cstr(intf.guid)}, &kOperations[{op_first}], {op_count}}},')
        w('};')
        w('constinit const services::InterfaceContract kInterfaces[] = {')
        for n, (intf, ns_uri, _, _, det_first, det_count) in enumerate(intf_rows):
            action = '' if intf.action == '-' else intf.action.replace('{ns}', ns_uri)
            encoding = '' if intf.encoding == '-' else intf.encoding
            det = f'&kOperationDetails[{det_first}]' if det_count else 'nullptr'
            w(f'    {{&kInterfaceTypes[{n}], {cstr(ns_uri)}, {cstr(encoding)}, {cstr(action)}, '
              f'{"true" if intf.style == "document" else "false"}, {det}, {det_count}}},')
        w('};')

    def operation_details(self, intf, op, details):
        first = len(details)
        if intf.details == 'datacontract':
            return_name = op.name + 'Result'
            for pname, tok, mode in op.params:
                ref = self.pool.resolve(op.where, tok)
                detail = self.datacontract_param(ref)
                if detail is not None:
                    details.append(f'    {{{cstr(pname)}, {cstr(detail[0])}, {detail[1]}}},')
            result = self.pool.resolve(op.where, op.result)
            details.append(f'    {{{cstr(return_name)}, '
                           f'{cstr(self.datacontract_attributes(result))}, 4}},')
            return_attr, return_flags = f'[ReturnName="{return_name}"]', 5
        else:
            for pname, tok, mode in op.params:
                details.append(f'    {{{cstr(pname)}, "", 8}},')
            items = op.extra.get('items')
            attr = f'[ArrayItemName="{items}"]' if items else ''
            details.append(f'    {{"return", {cstr(attr)}, 8}},')
            return_attr, return_flags = '[ReturnName="return"]', 9
        return (f'    {{{cstr(op.name)}, {cstr(return_attr)}, {return_flags}, '
                f'&kParamDetails[{first}], {len(details) - first}}},')

    def datacontract_attributes(self, ref):
        if ref.type is None:
            return ''
        attrs = [f'Namespace="{self.uri(ref.type.ns)}"']
        if ref.type.kind == 'array':
            attrs.append(f'ArrayItemName="{split_ref(ref.type.item)[0]}"')
        return '[' + ', '.join(attrs) + ']'

    def datacontract_param(self, ref):
        """(attributes, flags) of a parameter, or None when it is not registered."""
        if ref.builtin:
            if ref.builtin in VALUE_TYPES and not ref.nillable:
                return None
            return '', 4
        kind = ref.type.kind
        if kind in ('enum', 'stream'):
            return self.datacontract_attributes(ref), 4 if ref.nillable else 0
        return self.datacontract_attributes(ref), 4


def main(argv):
    if len(argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    directory, output = argv[1], argv[2]
    try:
        uris = parse_namespaces(os.path.join(directory, 'namespaces.tsv'))
        freight = parse_freight(directory)
        os.makedirs(output, exist_ok=True)
        for name in argv[3:]:
            module = parse_module(directory, name)
            if module.freight_service:
                types = freight_selection(module, freight)
                emitter = Emitter(module, types, uris, freight)
            else:
                emitter = Emitter(module, module.partner_types, uris, None)
            code = emitter.generate()
            path = os.path.join(output, name + '.cpp')
            old = open(path, encoding='utf-8').read() if os.path.exists(path) else None
            if old != code:
                with open(path, 'w', encoding='utf-8') as f:
                    f.write(code)
    except (CatalogueError, KeyError, ValueError) as e:
        print(f'generate_catalogue: {e}', file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
