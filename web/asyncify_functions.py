#!/usr/bin/env python3
"""The functions that can be on the stack while a program sleeps in the page.

Asyncify must instrument exactly these: every function from which a call
chain reaches the sleep import (web_sleep), and no other. Its own analysis
takes every indirect call for one that may sleep, and since the board calls
its host, its devices and the programs' interrupt handlers through function
pointers, that is nearly every function. This one follows indirect calls by
their signature instead: a call_indirect of a type can only reach the
table's functions of that type, and the exceptions' invoke_* imports call
the table's function at their first argument (a constant for a direct call
in a try block) with the signature their name spells.

  asyncify_functions.py list MODULE.wasm OUT.txt
      the functions, one a line, for -sASYNCIFY_ONLY=@OUT.txt; MODULE is
      the program linked with names (--profiling-funcs) and without Asyncify
  asyncify_functions.py check MODULE.wasm
      the program linked with names and Asyncify: fails, naming them, if a
      function that can sleep was left uninstrumented (and moves MODULE to
      MODULE.unchecked); else drops the names from MODULE, the download

Reads the module through binaryen's wasm-dis.
"""
import os
import re
import subprocess
import sys

SLEEP_IMPORTS = {'web_sleep', 'emscripten_sleep'}
WASM_TYPES = {'i': 'i32', 'j': 'i64', 'f': 'f32', 'd': 'f64', 'v': None}

# The table's call thunks that an Asyncify build exports for its JavaScript
# (invoke_* of a signature with i64 calls the function through them); they
# are on the stack when the function they call sleeps.
THUNKS = ['dynCall_*', 'legalstub$dynCall_*']

# Characters emcc's unmangling of the list would change ('.' -> ' ',
# '#' -> '&', '?' -> ','): a wildcard stands in for them (it only ever
# matches more). Commas inside brackets binaryen keeps together.
UNSAFE_IN_LIST = re.compile(r'[.#?]')


def unescape(name):
    return re.sub(r'\\([0-9a-f]{2})', lambda m: chr(int(m.group(1), 16)), name)


def signature(text):
    """((param types), (result types)) of "(param i32 i64)" or "(param $0 i32) (param $1 i64)"."""
    def types(kind):
        return tuple(t for group in re.findall(r'\(' + kind + r' ([^()]*)\)', text)
                     for t in group.split() if t in ('i32', 'i64', 'f32', 'f64'))
    return types('param'), types('result')


def invoke_signature(name):
    """invoke_vij -> the callee's ((i32, i64), ()); None for other names."""
    m = re.fullmatch(r'(?:legalimport\$)?invoke_([vijfd])([ijfd]*)', name)
    if not m:
        return None
    result = WASM_TYPES[m.group(1)]
    return tuple(WASM_TYPES[c] for c in m.group(2)), (result,) if result else ()


class Module:
    """A module's call graph: for each defined function, its direct callees
    and the signatures it calls through the table."""

    def __init__(self, wat):
        self.types = {}         # type name -> signature
        self.imports = set()
        self.signature_of = {}  # defined function -> signature
        self.calls = {}         # function -> set of directly called names
        self.indirect = {}      # function -> set of signatures called indirectly
        self.table = {}         # slot -> function
        self.instrumented = set()
        # Asyncify's state global, the one asyncify_start_unwind sets first;
        # an instrumented function reads it on entry.
        m = re.search(r'\n \(func \$asyncify_start_unwind .*?\(global\.set (\$\S+)', wat, re.S)
        state_read = f'(global.get {m.group(1)})' if m else None
        function = None
        pending_invoke = None   # an invoke_* call whose first argument is on the next line
        for line in wat.splitlines():
            stripped = line.strip()
            if pending_invoke is not None:
                self._invoke(function, pending_invoke, stripped)
                pending_invoke = None
            if line.startswith(' (type '):
                m = re.match(r' \(type (\$\S+) \(func(.*)\)\)$', line)
                if m:
                    self.types[m.group(1)] = signature(m.group(2))
            elif line.startswith(' (import '):
                m = re.search(r'\(func \$(\S+)', line)
                if m:
                    self.imports.add(unescape(m.group(1)))
            elif line.startswith(' (func '):
                name, _, header = line[len(' (func $'):].partition(' ')
                function = unescape(name)
                self.signature_of[function] = signature(header)
                self.calls[function] = set()
                self.indirect[function] = set()
            elif line.startswith(' (elem '):
                m = re.match(r' \(elem (?:\$\S+ )?\(i32\.const (\d+)\)(?: func)? (.*)\)$', line)
                for i, name in enumerate(m.group(2).split()):
                    self.table[int(m.group(1)) + i] = unescape(name.lstrip('$'))
            elif function is not None and stripped.startswith('(call '):
                callee = unescape(stripped[len('(call $'):].split()[0].rstrip(')'))
                if invoke_signature(callee):
                    pending_invoke = callee
                else:
                    self.calls[function].add(callee)
            elif function is not None and stripped.startswith('(call_indirect '):
                m = re.search(r'\(type (\$\S+?)\)', stripped)
                self.indirect[function].add(self.types[m.group(1)])
            elif function is not None and stripped == state_read:
                self.instrumented.add(function)

    def _invoke(self, function, invoke, first_argument):
        """invoke_*(slot, ...) calls the table's function at slot."""
        m = re.fullmatch(r'\(i32\.const (\d+)\)', first_argument)
        if m and int(m.group(1)) in self.table:
            self.calls[function].add(self.table[int(m.group(1))])
        else:
            self.indirect[function].add(invoke_signature(invoke))

    def sleeping(self):
        """Every defined function from which a call chain reaches a sleep."""
        asleep = set()
        sleeping_signatures = set()
        changed = True
        while changed:
            changed = False
            for f in self.calls:
                if f in asleep:
                    continue
                if (self.calls[f] & (asleep | SLEEP_IMPORTS)) or (self.indirect[f] & sleeping_signatures):
                    asleep.add(f)
                    changed = True
            in_table = {self.signature_of[f] for f in self.table.values() if f in asleep}
            if in_table - sleeping_signatures:
                sleeping_signatures |= in_table
                changed = True
        return asleep


def read(path):
    wat = subprocess.run(['wasm-dis', path], check=True, capture_output=True, text=True).stdout
    module = Module(wat)
    if not module.imports & SLEEP_IMPORTS:
        sys.exit(f'{path}: no sleep import ({", ".join(sorted(SLEEP_IMPORTS))}); linked without names?')
    return module


def leb128(data, at):
    value = shift = 0
    while True:
        byte = data[at]
        at += 1
        value |= (byte & 0x7F) << shift
        shift += 7
        if byte < 0x80:
            return value, at


def without_names(data):
    """The module without its "name" section (function names for profilers)."""
    out, at = bytearray(data[:8]), 8
    while at < len(data):
        start = at
        section_id = data[at]
        size, body = leb128(data, at + 1)
        at = body + size
        if section_id == 0:
            name_size, name_at = leb128(data, body)
            if data[name_at:name_at + name_size] == b'name':
                continue
        out += data[start:at]
    return bytes(out)


def main(argv):
    if len(argv) == 4 and argv[1] == 'list':
        names = sorted(n for n in read(argv[2]).sleeping() if not n.startswith(('dynCall_', 'legalstub$dynCall_')))
        with open(argv[3], 'w') as out:
            out.writelines(UNSAFE_IN_LIST.sub('*', name) + '\n' for name in names + THUNKS)
        return 0
    if len(argv) == 3 and argv[1] == 'check':
        module = read(argv[2])
        missing = sorted(module.sleeping() - module.instrumented)
        if missing:
            print(f'{argv[2]}: these functions can sleep but Asyncify left them as they are:', file=sys.stderr)
            for name in missing:
                print('  ' + name, file=sys.stderr)
            os.replace(argv[2], argv[2] + '.unchecked')
            return 1
        with open(argv[2], 'rb') as f:
            data = f.read()
        with open(argv[2], 'wb') as f:
            f.write(without_names(data))
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == '__main__':
    sys.exit(main(sys.argv))
