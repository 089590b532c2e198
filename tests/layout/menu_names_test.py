#!/usr/bin/env python3
"""Every menu and widget the front end looks up by name is in the shipped menu
files, in the chain the code looks in.

The front end finds its menus and widgets by (menu, item) name in two chains:
chain 1 from "menu.txt", chain 2 from "menu2.txt". A name the files lack is
not reported by the game: the lookup gives nothing, and the screen silently
shows less than it should (a background that never drifts, a help text that
never appears). This check reads the front end's sources, works out every
name each lookup can be given (string literals, constants, tables of
bindings, the loops over them, and the small helpers that pass a name on),
and looks each one up in the chain the code expects.

A lookup whose names cannot be worked out is an error too, so new code stays
checkable. `--self-test` also proves the check bites: it drops each name the
code uses from the menus in turn and expects a failure every time.

Usage: menu_names_test.py SOURCE_DIR [--self-test]
"""
import itertools
import os
import re
import sys

# ---- The menu files ---------------------------------------------------------

TAG = re.compile(r'<(/?CHAIN|MENU|BUTTON|SLIDER|LISTBOX|TEXTBOX)>(?:\s*name=(\S+))?')


def read_chains(path):
    """The chains of a menu file in order: each a dict menu -> set of items."""
    chains, menu = [], None
    with open(path, encoding='latin-1') as f:
        text = f.read()
    for m in TAG.finditer(text):
        tag, name = m.group(1), m.group(2)
        if tag == 'CHAIN':
            chains.append({})
        elif tag == '/CHAIN':
            menu = None
        elif tag == 'MENU':
            menu = name
            chains[-1].setdefault(name, set())
        elif menu is not None and name:
            chains[-1][menu].add(name)
    return chains


# ---- The sources ------------------------------------------------------------

TOKEN = re.compile(r'''
    (?P<str>"(?:\\.|[^"\\])*")
  | (?P<chr>'(?:\\.|[^'\\])*')
  | (?P<id>[A-Za-z_]\w*)
  | (?P<num>\d[\w.]*)
  | (?P<op>->|::|==|!=|<=|>=|&&|\|\||[{}()\[\];,.?:=<>*&!+\-/%|^~])
''', re.X)
COMMENT = re.compile(r'//[^\n]*|/\*.*?\*/', re.S)
KEYWORDS = {'if', 'for', 'while', 'switch', 'return', 'catch', 'sizeof', 'static_cast', 'reinterpret_cast'}


class Tok:
    def __init__(self, kind, text, line):
        self.kind, self.text, self.line = kind, text, line

    def __repr__(self):
        return self.text


def tokenize(text):
    text = COMMENT.sub(lambda m: '\n' * m.group(0).count('\n'), text)
    # Preprocessor lines carry no lookups.
    text = re.sub(r'^[ \t]*#[^\n]*', '', text, flags=re.M)
    toks, line, pos = [], 1, 0
    for m in TOKEN.finditer(text):
        line += text.count('\n', pos, m.start())
        pos = m.start()
        kind = m.lastgroup
        value = m.group(0)
        if kind == 'str':
            value = bytes(value[1:-1], 'latin-1').decode('unicode_escape')
        toks.append(Tok(kind, value, line))
    return toks


def match_pairs(toks):
    """Index of the partner of every bracket."""
    pair, stack = {}, []
    opens = {'(': ')', '[': ']', '{': '}'}
    for i, t in enumerate(toks):
        if t.kind != 'op':
            continue
        if t.text in opens:
            stack.append(i)
        elif t.text in (')', ']', '}'):
            j = stack.pop()
            pair[i], pair[j] = j, i
    return pair


def split_top(toks, pair, lo, hi):
    """The comma-separated pieces of toks[lo:hi] as (lo, hi) ranges."""
    pieces, start, i = [], lo, lo
    while i < hi:
        t = toks[i]
        if t.kind == 'op' and t.text in '([{' and i in pair:
            i = pair[i] + 1
            continue
        if t.kind == 'op' and t.text == ',':
            pieces.append((start, i))
            start = i + 1
        i += 1
    if start < hi:
        pieces.append((start, hi))
    return pieces


class Source:
    """One source file: its tokens, functions, constants and structs."""

    def __init__(self, path):
        self.path = path
        with open(path, encoding='latin-1') as f:
            self.toks = tokenize(f.read())
        self.pair = match_pairs(self.toks)
        self.functions = []   # (name, params, body_lo, body_hi)
        self.structs = {}     # struct name -> field names
        self.find_functions()
        self.find_structs()

    def t(self, i):
        return self.toks[i].text if 0 <= i < len(self.toks) else ''

    def find_functions(self):
        toks, pair = self.toks, self.pair
        depth_owner = []  # for each open brace: 'ns', 'fn', 'other'
        i = 0
        while i < len(toks):
            t = toks[i]
            if t.kind == 'op' and t.text == '{':
                kind = 'other'
                if self.t(i - 1) == 'namespace' or (self.t(i - 2) == 'namespace' and toks[i - 1].kind == 'id'):
                    kind = 'ns'
                elif all(k == 'ns' for k in depth_owner):
                    # A function body: "name ( params ) [const|override ...] {".
                    j = i - 1
                    while j >= 0 and toks[j].kind == 'id' and toks[j].text in ('const', 'override', 'noexcept', 'final'):
                        j -= 1
                    if self.t(j) == ')' and j in pair:
                        k = pair[j]
                        if k > 0 and toks[k - 1].kind == 'id' and toks[k - 1].text not in KEYWORDS:
                            params = self.parse_params(k + 1, j)
                            self.functions.append((toks[k - 1].text, params, i + 1, pair[i]))
                            kind = 'fn'
                depth_owner.append(kind)
            elif t.kind == 'op' and t.text == '}':
                if depth_owner:
                    depth_owner.pop()
            i += 1

    def parse_params(self, lo, hi):
        params = []
        for a, b in split_top(self.toks, self.pair, lo, hi):
            ids = [k for k in range(a, b) if self.toks[k].kind == 'id']
            eq = [k for k in range(a, b) if self.t(k) == '=']
            if eq:
                ids = [k for k in ids if k < eq[0]]
            if ids:
                params.append(self.t(ids[-1]))
        return params

    def find_structs(self):
        toks = self.toks
        for i, t in enumerate(toks):
            if t.text != 'struct' or t.kind != 'id':
                continue
            j = i + 1
            name = None
            if toks[j].kind == 'id':
                name = toks[j].text
                j += 1
            if self.t(j) != '{':
                continue
            fields = self.struct_fields(j + 1, self.pair[j])
            if name:
                self.structs[name] = fields
            else:
                # "const struct { ... } table[] = {": the fields belong to the table.
                k = self.pair[j] + 1
                if toks[k].kind == 'id':
                    self.structs['@' + toks[k].text] = fields

    def struct_fields(self, lo, hi):
        fields, start = [], lo
        for k in range(lo, hi + 1):
            if k == hi or self.t(k) == ';':
                for a, b in split_top(self.toks, self.pair, start, k):
                    ids = [m for m in range(a, b) if self.toks[m].kind == 'id']
                    eq = [m for m in range(a, b) if self.t(m) == '=']
                    if eq:
                        ids = [m for m in ids if m < eq[0]]
                    if ids:
                        fields.append(self.t(ids[-1]))
                start = k + 1
        return fields

    def function_at(self, i):
        for f in self.functions:
            if f[2] <= i < f[3]:
                return f
        return None


# ---- Values -----------------------------------------------------------------
# A value is a str (a name), an int (a chain), a Row (a table row, a list of
# values with its field names), a Param (a parameter of the enclosing
# function), a Pattern (a name built with a format), or None (unknown).


class Row(list):
    fields = ()


class Param(str):
    pass


class Pattern(str):
    pass


class Unknown(Exception):
    pass


class Choice(list):
    """Any one of several names: an element of a table picked at run time."""


def leaves(v):
    if isinstance(v, list):
        out = []
        for e in v:
            out.extend(leaves(e))
        return out
    return [v]


# Files of the front end whose menus are not the two chains: the garage reads
# its own chains from "Garage.txt" (its loading fails without every element it
# wires), and the camera-script editor has a menu file of its own.
OWN_CHAINS = {'Garage.cpp', 'GaragePanels.cpp', 'GarageStats.cpp', 'ScriptEditor.cpp', 'FreeCamera.cpp'}

# The lookups everything else is built on: name -> (chain, menu, item), each
# an argument position, or for the chain a fixed number.
BASE_LOOKUPS = {
    'GetMenuButton': (1, 0, 1), 'GetMenuListbox': (1, 0, 1), 'ScrollMenuItemTexture': (1, 0, 1),
    'GetMenu2Item': (2, 0, 1), 'GetMenu2Listbox': (2, 0, 1), 'GetMenu2Slider': (2, 0, 1),
    'GetMenu2Textbox': (2, 0, 1), 'ScrollMenu2ItemTexture': (2, 0, 1), 'ScrollMenu2ItemTextureX': (2, 0, 1),
    'SetMenuActive': (('arg', 0), 1, None),
}


class Scanner:
    def __init__(self, src):
        folder = os.path.join(src, 'FrontEnd')
        self.sources = [Source(os.path.join(folder, f)) for f in sorted(os.listdir(folder))
                        if f.endswith('.cpp') and f not in OWN_CHAINS]
        self.header_structs = {}
        for f in sorted(os.listdir(folder)):
            if f.endswith('.h'):
                self.header_structs.update(Source(os.path.join(folder, f)).structs)
        self.helpers = {}  # (file, function) -> lookup spec, for helpers that pass a name on
        self.uses, self.errors = [], []

    # -- what a name in the code holds --------------------------------------------

    def declaration(self, s, name, at):
        """The token of the declaration "name[...] = ..." seen from token `at`
        (the enclosing function first, then the file)."""
        f = s.function_at(at)
        spans = ([(f[2], at)] if f else []) + [(0, len(s.toks))]
        for lo, hi in spans:
            for k in range(hi - 1, lo - 1, -1):
                if s.toks[k].kind != 'id' or s.t(k) != name:
                    continue
                if lo == 0 and s.function_at(k):
                    continue
                j = k + 1
                while s.t(j) == '[':
                    j = s.pair[j] + 1
                if s.t(j) == '=' and s.t(j + 1) != '=':
                    return k, j + 1
        return None

    def constant(self, s, name, at):
        found = self.declaration(s, name, at)
        if not found:
            return None
        k, value = found
        if s.t(value) == '{':
            return self.braced(s, value, self.struct_of(s, k))
        if s.toks[value].kind == 'str' and s.t(value + 1) == ';':
            return s.toks[value].text
        return None

    def struct_of(self, s, k):
        if '@' + s.t(k) in s.structs:
            return s.structs['@' + s.t(k)]
        j = k - 1
        while j >= 0 and s.t(j) in ('const', 'static', 'constexpr'):
            j -= 1
        return s.structs.get(s.t(j)) or self.header_structs.get(s.t(j))

    def braced(self, s, lo, fields=None):
        """A braced list as a list of values; with the record's `fields`, its
        elements are rows."""
        items = []
        for a, b in split_top(s.toks, s.pair, lo + 1, s.pair[lo]):
            if s.t(a) == '{' and s.pair.get(a) == b - 1:
                inner = self.braced(s, a)
                if fields:
                    inner = Row(inner)
                    inner.fields = fields
                items.append(inner)
            elif b - a == 1 and s.toks[a].kind == 'str':
                items.append(s.toks[a].text)
            elif b - a == 1 and s.toks[a].kind == 'num' and s.t(a).isdigit():
                items.append(int(s.t(a)))
            elif b - a == 1 and s.toks[a].kind == 'id':
                items.append(self.constant(s, s.t(a), a))
            else:
                items.append(None)
        return items

    def formatted(self, s, name, at, env, params):
        """A buffer that snprintf filled before `at`: the names its format makes."""
        f = s.function_at(at)
        for k in range(at - 1, f[2], -1):
            if s.t(k) != 'snprintf' or s.t(k + 1) != '(' or s.t(k + 2) != name:
                continue
            # A buffer of a table of buffers: "snprintf(q[k], ...)".
            args = split_top(s.toks, s.pair, k + 2, s.pair[k + 1])
            lo, hi = args[2]
            if hi - lo != 1 or s.toks[lo].kind != 'str':
                return None
            out, n = '', 0
            for part in re.split(r'(%[0-9]*[a-z])', s.toks[lo].text):
                if not re.fullmatch(r'%[0-9]*[a-z]', part):
                    out += re.escape(part)
                    continue
                v = None
                if part.endswith('s') and 3 + n < len(args):
                    v = self.evaluate(s, args[3 + n], env, params)
                if isinstance(v, str) and not isinstance(v, Param):
                    out += re.escape(v)
                else:
                    out += r'\d+' if part[-1] in 'diu' else '.*'
                n += 1
            return Pattern(out)
        return None

    def evaluate(self, s, span, env, params):
        """The value of the expression toks[lo:hi] with the loop variables `env`."""
        lo, hi = span
        while hi - lo > 1 and s.t(lo) in ('&', '*'):
            lo += 1
        tok = s.toks[lo]
        if hi - lo == 1:
            if tok.kind == 'str':
                return tok.text
            if tok.kind == 'num' and tok.text.isdigit():
                return int(tok.text)
            if tok.kind == 'id':
                if tok.text in env:
                    return env[tok.text]
                if tok.text in params:
                    return Param(tok.text)
                for value in (self.constant(s, tok.text, lo), self.formatted(s, tok.text, lo, env, params)):
                    if value is not None:
                        return value
        # A field of a record handed in.
        if hi - lo == 3 and s.t(lo + 1) in ('.', '->') and s.t(lo) in params:
            return Param(s.t(lo))
        # A field of the record a loop walks over.
        if hi - lo == 3 and s.t(lo + 1) in ('.', '->') and isinstance(env.get(s.t(lo)), Row):
            row = env[s.t(lo)]
            if s.t(lo + 2) in row.fields:
                i = row.fields.index(s.t(lo + 2))
                return row[i] if i < len(row) else None
        # An element of a table, whichever the index picks.
        if tok.kind == 'id' and s.t(lo + 1) == '[':
            if s.pair[lo + 1] == hi - 1 and self.constant(s, tok.text, lo) is None:
                v = self.formatted(s, tok.text, lo, env, params)
                if v is not None:
                    return v
            v, j = self.constant(s, tok.text, lo), lo + 1
            while isinstance(v, list) and s.t(j) == '[':
                v, j = Choice(leaves(v)), s.pair[j] + 1
            if j == hi and isinstance(v, Choice):
                return v
        raise Unknown('cannot tell the name "%s"' % ' '.join(s.t(k) for k in range(lo, hi)))

    # -- which chain --------------------------------------------------------------

    def receiver(self, s, dot):
        """The expression a ".Method(" or "->Method(" at token `dot` is called on."""
        j = dot - 1
        while j >= 0:
            t = s.t(j)
            if t in (')', ']') and j in s.pair:
                group = s.pair[j]
                # "f(...)" and "a[...]" go on to their name; "( ... )" alone
                # is the whole receiver.
                if group > 0 and (s.toks[group - 1].kind == 'id' and s.t(group - 1) not in KEYWORDS
                                  or s.t(group - 1) == ']'):
                    j = group - 1
                    continue
                return group, dot
            if s.toks[j].kind == 'id' or t in ('.', '->', '::'):
                j -= 1
                continue
            break
        return j + 1, dot

    def chain_of(self, s, span, params, depth=0):
        """The chain an expression names: 1, 2, ('param', p) for a chain
        passed in, ('param==', p, n) for "p == n ? chain 1 : chain 2", or None."""
        lo, hi = span
        text = ' '.join(s.t(k) for k in range(lo, hi))
        if s.t(lo) == '(' and s.pair.get(lo) == hi - 1:
            return self.chain_of(s, (lo + 1, hi - 1), params, depth)
        m = re.fullmatch(r'(\w+) == ([12]) \? .*GetMenuChain1.* : .*GetMenuChain2.*', text)
        if m and m.group(1) in params:
            return ('param==', m.group(1), int(m.group(2)))
        if 'GetMenuChain1' in text and 'GetMenuChain2' not in text or re.search(r'\bChain \( 1 \)', text):
            return 1
        if 'GetMenuChain2' in text and 'GetMenuChain1' not in text or re.search(r'\bChain \( 2 \)', text):
            return 2
        m = re.search(r'\bChain \( (\w+) \)', text)
        if m and m.group(1) in params:
            return ('param', m.group(1))
        if hi - lo == 1 and s.toks[lo].kind == 'id' and depth < 3:
            if s.t(lo) in params:
                return None
            found = self.declaration(s, s.t(lo), lo)
            if found:
                start = found[1]
                return self.chain_of(s, (start, self.expression_end(s, start)), params, depth + 1)
        return None

    def expression_end(self, s, i):
        while i < len(s.toks) and s.t(i) not in (';', ')', ','):
            if s.t(i) in ('(', '[', '{') and i in s.pair:
                i = s.pair[i]
            i += 1
        return i

    # -- the lookups --------------------------------------------------------------

    def specs(self, s, name):
        if (s.path, name) in self.helpers:
            return self.helpers[(s.path, name)]
        return [BASE_LOOKUPS[name]] if name in BASE_LOOKUPS else []

    def scan(self):
        # A helper that passes its parameters on to a lookup is a lookup in
        # its turn; helpers build on helpers, so the scan runs until none is new.
        while True:
            known = sum(len(v) for v in self.helpers.values())
            self.uses, self.errors = [], []
            for s in self.sources:
                self.scan_file(s)
            if sum(len(v) for v in self.helpers.values()) == known:
                return

    def scan_file(self, s):
        for i, tok in enumerate(s.toks):
            if tok.kind != 'id' or s.t(i + 1) != '(':
                continue
            f = s.function_at(i)
            if not f:
                continue
            args = split_top(s.toks, s.pair, i + 2, s.pair[i + 1])
            if tok.text in ('GetMenu', 'SetTopMenu') and s.t(i - 1) in ('.', '->'):
                if len(args) == 1:
                    chain = self.chain_of(s, self.receiver(s, i - 1), f[1])
                    self.lookup(s, i, f, ('chain', chain), args[0], None)
            elif tok.text == 'GetItem' and s.t(i - 1) in ('.', '->'):
                if len(args) == 1:
                    self.item_of_menu(s, i, f, args[0])
            elif tok.text in ('BindMenuItems', 'BindMenuItem') and len(args) == 2:
                self.bindings(s, i, f, args)
            else:
                def pick(p):
                    if isinstance(p, tuple) and p[0] == 'fixed':
                        return ('value', p[1])
                    return args[p] if p is not None and p < len(args) else None
                for chain, menu, item in self.specs(s, tok.text):
                    chain_at = ('chain', chain) if isinstance(chain, int) else ('expr', args[chain[1]])
                    if pick(menu) is not None:
                        self.lookup(s, i, f, chain_at, pick(menu), pick(item))

    def bindings(self, s, i, f, args):
        lo, hi = args[1]
        if s.t(lo) == '{':
            row = Row(self.braced(s, lo))
            row.fields = self.header_structs.get('MenuBinding', ())
            rows = [row]
        else:
            rows = self.constant(s, s.t(lo), lo) if hi - lo == 1 else None
        if not isinstance(rows, list):
            self.error(s, i, 'cannot tell the bindings "%s"' % ' '.join(s.t(k) for k in range(lo, hi)))
            return
        for row in rows:
            self.lookup(s, i, f, ('expr', args[0]), ('value', row[0]), ('value', row[1]))

    def item_of_menu(self, s, i, f, item):
        """menu->GetItem(name), with `menu` looked up in the same function."""
        recv_lo, recv_hi = self.receiver(s, i - 1)
        get = None
        if recv_hi - recv_lo >= 3 and s.t(recv_hi - 1) == ')' and s.t(s.pair[recv_hi - 1] - 1) == 'GetMenu':
            get = s.pair[recv_hi - 1] - 1
        elif recv_hi - recv_lo == 1 and s.t(recv_lo) not in f[1]:
            found = self.declaration(s, s.t(recv_lo), recv_lo)
            if found:
                end = self.expression_end(s, found[1])
                get = next((k for k in range(found[1], end) if s.t(k) == 'GetMenu' and s.t(k + 1) == '('), None)
        if get is None:
            return
        chain = self.chain_of(s, self.receiver(s, get - 1), f[1])
        menu = split_top(s.toks, s.pair, get + 2, s.pair[get + 1])[0]
        self.lookup(s, i, f, ('chain', chain), menu, item)

    def environments(self, s, at):
        """Every binding of the variables of the range-for loops around `at`."""
        f = s.function_at(at)
        choices = []
        for k in range(f[2], at):
            if s.t(k) != 'for' or s.t(k + 1) != '(':
                continue
            close = s.pair[k + 1]
            colon = next((m for m in range(k + 2, close) if s.t(m) == ':'), None)
            if colon is None:
                continue
            body = close + 1
            end = s.pair[body] if s.t(body) == '{' else self.expression_end(s, body)
            if not body <= at <= end:
                continue
            if s.t(colon - 1) == ']':
                names = [s.t(m) for m in range(s.pair[colon - 1] + 1, colon - 1) if s.toks[m].kind == 'id']
            else:
                names = [s.t(colon - 1)]
            if s.t(colon + 1) == '{':
                elements = self.braced(s, colon + 1)
            elif close - colon == 2 and s.toks[colon + 1].kind == 'id':
                elements = self.constant(s, s.t(colon + 1), colon + 1)
            else:
                elements = None
            if not isinstance(elements, list):
                # A loop over something else (models, rows of a list box): no names.
                continue
            envs = []
            for e in elements:
                if len(names) == 1:
                    envs.append({names[0]: e})
                elif isinstance(e, list):
                    envs.append(dict(zip(names, e)))
            choices.append(envs)
        for combo in itertools.product(*choices):
            env = {}
            for part in combo:
                env.update(part)
            yield env

    def lookup(self, s, i, f, chain_at, menu_at, item_at):
        params = f[1]
        for env in self.environments(s, i):
            try:
                if chain_at[0] == 'chain':
                    chain = chain_at[1]
                else:
                    chain = self.evaluate(s, chain_at[1], env, params)
                    if isinstance(chain, Param):
                        chain = ('param', str(chain))
                menu = menu_at[1] if menu_at[0] == 'value' else self.evaluate(s, menu_at, env, params)
                item = None
                if item_at is not None:
                    item = item_at[1] if item_at[0] == 'value' else self.evaluate(s, item_at, env, params)
            except Unknown as e:
                self.error(s, i, str(e))
                continue
            if not self.branch_taken(s, i, env, params):
                continue
            passed_on = isinstance(chain, tuple) and chain[0] in ('param', 'param==')
            if isinstance(menu, Param) or isinstance(item, Param) or passed_on:
                self.helper(s, i, f, chain, menu, item)
                continue
            if not isinstance(chain, int):
                self.error(s, i, 'cannot tell which chain this lookup uses')
                continue
            self.use(s, i, chain, menu, item)

    def helper(self, s, i, f, chain, menu, item):
        """`f` hands its parameters on to a lookup: calls of it are lookups."""
        name, params = f[0], f[1]
        # "chain == 1 ? <chain 1> : <chain 2>": the parameter is the chain.
        branch = self.branch_of(s, i, params)
        if isinstance(chain, int) and branch:
            chain = ('arg', params.index(branch[0]))
        elif isinstance(chain, tuple) and chain[0] in ('param', 'param=='):
            chain = ('arg', params.index(chain[1]))
        elif not isinstance(chain, int):
            self.error(s, i, 'cannot tell which chain this lookup uses')
            return

        def position(v):
            if isinstance(v, Param):
                return params.index(str(v))
            return None if v is None else ('fixed', v)
        specs = self.helpers.setdefault((s.path, name), [])
        if (chain, position(menu), position(item)) not in specs:
            specs.append((chain, position(menu), position(item)))

    def ternary(self, s, i):
        """For a call that is a branch of "x == n ? a : b": the span of x, n
        and whether the call is the first branch. None otherwise."""
        f = s.function_at(i)
        depth, colon = 0, False
        for k in range(i - 1, f[2], -1):
            t = s.t(k)
            if t in (')', ']', '}'):
                depth += 1
            elif t in ('(', '[', '{'):
                if depth == 0:
                    return None
                depth -= 1
            elif depth == 0 and t in (';', ','):
                return None
            elif depth == 0 and t == ':' and s.t(k - 1) != ':' and s.t(k + 1) != ':':
                colon = True
            elif depth == 0 and t == '?':
                if s.t(k - 2) != '==' or not s.t(k - 1).isdigit():
                    return None
                end = k - 2
                start = end - 1
                while start > f[2] and (s.toks[start - 1].kind == 'id' or s.t(start - 1) in ('.', '->')):
                    start -= 1
                return (start, end), int(s.t(k - 1)), not colon
        return None

    def branch_taken(self, s, i, env, params):
        found = self.ternary(s, i)
        if not found:
            return True
        span, number, first = found
        try:
            value = self.evaluate(s, span, env, params)
        except Unknown:
            return True
        if not isinstance(value, int) or isinstance(value, bool):
            return True
        return (value == number) == first

    def branch_of(self, s, i, params):
        """(p, n) when the call at `i` is a branch of "p == n ? ... : ...".""" 
        f = s.function_at(i)
        for k in range(i - 1, f[2], -1):
            if s.t(k) in (';', '{', '}'):
                return None
            if s.t(k) == '?' and s.t(k - 2) == '==' and s.t(k - 3) in params and s.t(k - 1).isdigit():
                return s.t(k - 3), int(s.t(k - 1))
        return None

    def use(self, s, i, chain, menu, item):
        where = '%s:%d' % (os.path.basename(s.path), s.toks[i].line)
        for m in leaves(menu):
            for it in leaves(item):
                self.uses.append((chain, m, it, where))

    def error(self, s, i, text):
        self.errors.append('%s:%d: %s' % (os.path.basename(s.path), s.toks[i].line, text))


# ---- The check --------------------------------------------------------------


def missing(uses, chains):
    """The uses whose menu or item the chains lack."""
    out = []
    for chain, menu, item, where in uses:
        menus = chains.get(chain, {})
        if isinstance(menu, Pattern):
            found = [m for m in menus if re.fullmatch(menu, m)]
        else:
            found = [menu] if menu in menus else []
        if not found:
            out.append('%s: menu "%s" is not in chain %s' % (where, menu, chain))
            continue
        if item is None:
            continue
        for m in found:
            items = menus[m]
            if (isinstance(item, Pattern) and any(re.fullmatch(item, x) for x in items)) or item in items:
                break
        else:
            out.append('%s: item "%s" is not in menu "%s" of chain %s' % (where, item, menu, chain))
    return out


def main():
    src = sys.argv[1]
    chains = {1: read_chains(os.path.join(src, 'assets', 'menu.txt'))[0],
              2: read_chains(os.path.join(src, 'assets', 'menu2.txt'))[0]}
    scanner = Scanner(src)
    scanner.scan()
    status = 0
    for e in sorted(set(scanner.errors)):
        print('cannot check:', e)
        status = 1
    uses = sorted(set((c, m, i, w) for c, m, i, w in scanner.uses if m is not None), key=str)
    for problem in missing(uses, chains):
        print(problem)
        status = 1
    names = sorted(set((c, m, i) for c, m, i, _ in uses), key=str)
    print('%d names in %d lookups checked against menu.txt (chain 1) and menu2.txt (chain 2)' % (len(names), len(uses)))
    if '--self-test' in sys.argv[2:] and status == 0:
        # Each name dropped in turn must be missed.
        for chain, menu, item in names:
            if isinstance(menu, Pattern) or isinstance(item, Pattern):
                continue
            cut = {c: {m: set(items) for m, items in ms.items()} for c, ms in chains.items()}
            if item is None:
                cut[chain].pop(menu, None)
            else:
                cut[chain][menu].discard(item)
            if not missing(uses, cut):
                print('self-test: dropping %s/%s from chain %s went unnoticed' % (menu, item, chain))
                status = 1
        if status == 0:
            print('self-test: every name dropped from the menus is caught')
    if '--list' in sys.argv[2:]:
        for n in names:
            print(n)
    return status


if __name__ == '__main__':
    sys.exit(main())
