#!/usr/bin/env python3
"""idlc: the interface compiler of the suite.

Reads one .idl file written in the subset of the interface definition
language the suite uses and writes one C++ header and one C++ source:

- interface      abstract class with its IID and, for interfaces over
                 IDispatch, the dispatch table served by com::DispatchImpl;
- dispinterface  the interface id, a server base (<Name>Server) whose
                 virtual members Invoke dispatches to and a client wrapper
                 (<Name>Client) that calls Invoke by DISPID; for event
                 interfaces (a coclass's [source]) a sink base for hosts
                 (<Name>Sink) and the firing helpers CProxy_<Name>;
- coclass        its CLSID and default interfaces; library: its LIBID;
- enum           a C++ enumeration over LONG.

Usage: idlc.py [-I dir]... -o outdir file.idl
Errors are reported as "file:line: error: text" and end with exit code 1.
Standard library only.
"""

import argparse
import ast
import os
import re
import sys
import tempfile

MAX_PARAMS = 16


class IdlError(Exception):
    def __init__(self, file, line, text):
        super().__init__(f"{file}:{line}: error: {text}")


# ----------------------------------------------------------------- lexer

TOKEN_RE = re.compile(r"""
    (?P<ws>[ \t\r\f\v]+)
  | (?P<nl>\n)
  | (?P<lcomment>//[^\n]*)
  | (?P<bcomment>/\*.*?\*/)
  | (?P<string>"(?:[^"\\\n]|\\.)*")
  | (?P<number>0[xX][0-9a-fA-F]+|\d+\.\d*(?:[eE][-+]?\d+)?|\d+(?:[eE][-+]?\d+)?)
  | (?P<ident>[A-Za-z_][A-Za-z0-9_]*)
  | (?P<op><<|>>|[\[\](){};,*=:|+\-~.<>])
""", re.VERBOSE | re.DOTALL)

UUID_RE = re.compile(r'\s*"?\s*([0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12})\s*"?\s*\)')


class Tok:
    __slots__ = ("kind", "value", "line")

    def __init__(self, kind, value, line):
        self.kind, self.value, self.line = kind, value, line

    def __repr__(self):
        return f"{self.kind}:{self.value}@{self.line}"


def lex(text, fname):
    toks = []
    pos, line = 0, 1
    at_line_start = True
    n = len(text)
    while pos < n:
        if at_line_start:
            m = re.match(r"[ \t]*#", text[pos:pos + 200])
            if m:
                directive = text[pos:].split("\n", 1)[0].strip()
                raise IdlError(fname, line, f"preprocessor directives are not supported: '{directive}'")
        m = TOKEN_RE.match(text, pos)
        if not m:
            if text.startswith("/*", pos):
                raise IdlError(fname, line, "unterminated comment")
            if text[pos] == '"':
                raise IdlError(fname, line, "unterminated string")
            raise IdlError(fname, line, f"unexpected character '{text[pos]}'")
        kind = m.lastgroup
        value = m.group(kind)
        at_line_start = False
        if kind == "nl":
            line += 1
            at_line_start = True
        elif kind in ("ws", "lcomment"):
            pass
        elif kind == "bcomment":
            line += value.count("\n")
        elif kind == "ident" and value == "uuid" and text[m.end():m.end() + 100].lstrip().startswith("("):
            start = text.index("(", m.end()) + 1
            um = UUID_RE.match(text, start)
            if not um:
                raise IdlError(fname, line, "malformed uuid: expected uuid(XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX)")
            toks.append(Tok("ident", "uuid", line))
            toks.append(Tok("uuid", um.group(1).upper(), line))
            pos = um.end()
            continue
        elif kind == "string":
            toks.append(Tok("string", unescape(value[1:-1]), line))
        else:
            toks.append(Tok(kind, value, line))
        pos = m.end()
    toks.append(Tok("eof", "", line))
    return toks


def unescape(s):
    out, i = [], 0
    while i < len(s):
        c = s[i]
        if c == "\\" and i + 1 < len(s):
            nxt = s[i + 1]
            out.append({"n": "\n", "t": "\t", "\\": "\\", '"': '"', "'": "'", "r": "\r", "0": "\0"}.get(nxt, nxt))
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


# ------------------------------------------------------------ type model

# IDL base type -> (runtime ArgType, C++ spelling)
BASE_TYPES = {
    "BSTR": ("Bstr", "BSTR"),
    "VARIANT": ("Variant", "VARIANT"),
    "VARIANT_BOOL": ("Bool", "VARIANT_BOOL"),
    "boolean": ("Bool", "VARIANT_BOOL"),
    "BOOL": ("WinBool", "BOOL"),
    "long": ("I4", "LONG"),
    "LONG": ("I4", "LONG"),
    "short": ("I2", "SHORT"),
    "SHORT": ("I2", "SHORT"),
    "int": ("Int", "INT"),
    "INT": ("Int", "INT"),
    "BYTE": ("UI1", "BYTE"),
    "byte": ("UI1", "BYTE"),
    "double": ("R8", "DOUBLE"),
    "DOUBLE": ("R8", "DOUBLE"),
    "float": ("R4", "FLOAT"),
    "FLOAT": ("R4", "FLOAT"),
    "DATE": ("Date", "DATE"),
    "CURRENCY": ("Cy", "CY"),
    "CY": ("Cy", "CY"),
    "OLE_COLOR": ("Color", "OLE_COLOR"),
    "OLE_HANDLE": ("Handle", "OLE_HANDLE"),
    "IDispatch": ("Dispatch", "IDispatch"),
    "IUnknown": ("Unknown", "IUnknown"),
    "ULONG": ("UI4", "ULONG"),
    "DWORD": ("UI4", "DWORD"),
    "USHORT": ("UI2", "USHORT"),
    "UINT": ("UInt", "UINT"),
}
UNSIGNED = {"long": ("UI4", "ULONG"), "int": ("UInt", "UINT"), "short": ("UI2", "USHORT"),
            "char": ("UI1", "BYTE"), None: ("UInt", "UINT")}

# Attributes accepted per place; anything else stops the build.
TYPE_ATTRS = {"object", "uuid", "dual", "oleautomation", "nonextensible", "hidden", "helpstring",
              "pointer_default", "version", "helpcontext", "helpfile", "control", "restricted"}
LIB_ATTRS = {"uuid", "version", "helpstring", "helpfile", "helpcontext", "lcid", "control"}
MEMBER_ATTRS = {"id", "propget", "propput", "propputref", "helpstring", "hidden", "restricted",
                "helpcontext", "readonly", "bindable", "requestedit", "displaybind", "defaultbind"}
PARAM_ATTRS = {"in", "out", "retval", "optional", "defaultvalue"}
COCLASS_MEMBER_ATTRS = {"default", "source", "restricted"}
ENUM_ATTRS = {"uuid", "helpstring", "v1_enum", "hidden"}
ENUMERATOR_ATTRS = {"helpstring", "hidden"}

KNOWN_DISPIDS = {"DISPID_VALUE": 0, "DISPID_UNKNOWN": -1, "DISPID_NEWENUM": -4,
                 "DISPID_EVALUATE": -5, "DISPID_ABOUTBOX": -552, "DISPID_REFRESH": -550,
                 # the stock properties of controls
                 "DISPID_AUTOSIZE": -500, "DISPID_BACKCOLOR": -501, "DISPID_BACKSTYLE": -502,
                 "DISPID_BORDERCOLOR": -503, "DISPID_BORDERSTYLE": -504, "DISPID_BORDERWIDTH": -505,
                 "DISPID_DRAWMODE": -507, "DISPID_DRAWSTYLE": -508, "DISPID_DRAWWIDTH": -509,
                 "DISPID_FILLCOLOR": -510, "DISPID_FILLSTYLE": -511, "DISPID_FONT": -512,
                 "DISPID_FORECOLOR": -513, "DISPID_ENABLED": -514, "DISPID_HWND": -515,
                 "DISPID_TABSTOP": -516, "DISPID_TEXT": -517, "DISPID_CAPTION": -518,
                 "DISPID_BORDERVISIBLE": -519, "DISPID_APPEARANCE": -520}

CPP_KEYWORDS = {"alignas", "alignof", "and", "asm", "auto", "bool", "break", "case", "catch", "char",
                "class", "const", "constexpr", "continue", "default", "delete", "do", "double", "else",
                "enum", "explicit", "export", "extern", "false", "float", "for", "friend", "goto", "if",
                "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not", "nullptr",
                "operator", "or", "private", "protected", "public", "register", "return", "short",
                "signed", "sizeof", "static", "struct", "switch", "template", "this", "throw", "true",
                "try", "typedef", "typeid", "typename", "union", "unsigned", "using", "virtual", "void",
                "volatile", "while", "xor", "concept", "requires", "co_await", "co_return", "co_yield"}


class Type:
    """A parameter or property type: a base kind plus pointer depth."""

    def __init__(self, kind, cpp, ptr=0, ref=None):
        self.kind = kind      # runtime ArgType name, or Void / HResult / Interface / Enum
        self.cpp = cpp        # C++ spelling of the base
        self.ptr = ptr        # pointers beyond the base's own
        self.ref = ref        # Interface or Enum definition

    def value_kind(self):
        """The ArgType of the value (the base without extra pointers)."""
        if self.kind == "Interface":
            return "ItfDispatch" if self.ref.is_dispatch else "ItfUnknown"
        if self.kind == "Enum":
            return "I4"
        return self.kind

    def base_cpp(self):
        if self.kind == "Interface":
            return f"::{self.cpp}*"
        if self.kind == "Enum":
            return f"::{self.cpp}"
        if self.kind in ("Dispatch", "Unknown"):
            return f"{self.cpp}*"
        return self.cpp

    def cpp_decl(self):
        return self.base_cpp() + "*" * self.ptr


class Param:
    def __init__(self, name, type_, attrs, line):
        self.name, self.type, self.attrs, self.line = name, type_, attrs, line
        self.cpp_name = name

    @property
    def is_out(self):
        return "out" in self.attrs or (self.type.ptr > 0 and "in" not in self.attrs)

    @property
    def is_in(self):
        return "in" in self.attrs or "out" not in self.attrs

    @property
    def retval(self):
        return "retval" in self.attrs

    @property
    def optional(self):
        return "optional" in self.attrs or "defaultvalue" in self.attrs


class Member:
    def __init__(self, name, kind, params, attrs, line, ret=None):
        self.name, self.kind, self.params, self.attrs, self.line = name, kind, params, attrs, line
        self.ret = ret          # return type of a dispinterface method (Type) or None
        self.dispid = None

    @property
    def help(self):
        return self.attrs.get("helpstring")

    def cpp_name(self):
        return {"get": "get_", "put": "put_", "putref": "putref_"}.get(self.kind, "") + self.name


class Interface:
    def __init__(self, name, attrs, base, line, is_disp=False):
        self.name, self.attrs, self.base, self.line = name, attrs, base, line
        self.is_disp = is_disp      # dispinterface
        self.members = []
        self.is_dispatch = True
        self.is_source = False
        self.imported = False

    def all_members(self):
        chain = []
        b = self.base
        while isinstance(b, Interface):
            chain.insert(0, b)
            b = b.base
        out = []
        for i in chain:
            out.extend(i.members)
        out.extend(self.members)
        return out


class Enum:
    def __init__(self, name, values, line):
        self.name, self.values, self.line = name, values, line
        self.imported = False


class Coclass:
    def __init__(self, name, attrs, members, line):
        self.name, self.attrs, self.members, self.line = name, attrs, members, line


# ----------------------------------------------------------------- parser

class Parser:
    def __init__(self, fname, text, symbols, include_dirs, parsed_files):
        self.fname = fname
        self.toks = lex(text, fname)
        self.i = 0
        self.symbols = symbols          # name -> Interface / Enum
        self.include_dirs = include_dirs
        self.parsed_files = parsed_files
        self.items = []                 # in order: ("cpp", text) / Interface / Enum / Coclass / ("lib", ...)
        self.imports = []               # generated header names to include
        self.library = None
        self.constants = {}             # enumerator name -> value
        self.uuid_lines = {}            # uuid -> line it was first given on

    # token helpers
    def peek(self, k=0):
        return self.toks[min(self.i + k, len(self.toks) - 1)]

    def next(self):
        t = self.toks[self.i]
        self.i += 1
        return t

    def error(self, text, tok=None):
        raise IdlError(self.fname, (tok or self.peek()).line, text)

    def expect(self, value, what=None):
        t = self.next()
        if t.value != value or t.kind in ("string",):
            self.i -= 1
            self.error(f"expected '{value}'{' ' + what if what else ''} but found {describe(t)}", t)
        return t

    def expect_ident(self, what):
        t = self.next()
        if t.kind != "ident":
            self.i -= 1
            self.error(f"expected {what} but found {describe(t)}", t)
        return t

    def accept(self, value):
        t = self.peek()
        if t.value == value and t.kind not in ("string", "eof"):
            self.i += 1
            return True
        return False

    # attributes: [name, name(args), ...] -> dict name -> value (True, str, int)
    def attributes(self, allowed, where):
        attrs = {}
        if not self.accept("["):
            return attrs
        while True:
            t = self.expect_ident("an attribute")
            name = t.value
            if name not in allowed:
                self.error(f"attribute '{name}' is not supported on {where}", t)
            if name in attrs:
                self.error(f"attribute '{name}' given twice", t)
            value = True
            if name == "uuid":
                u = self.next()
                if u.kind != "uuid":
                    self.error("malformed uuid", u)
                if u.value in self.uuid_lines:
                    self.error(f"uuid {u.value} is already given on line {self.uuid_lines[u.value]}", u)
                self.uuid_lines[u.value] = u.line
                value = u.value
            elif self.accept("("):
                value = self.attribute_value(name, t)
                self.expect(")", f"after the value of '{name}'")
            elif name in ("id", "helpstring", "defaultvalue", "version", "helpcontext", "helpfile", "lcid",
                          "pointer_default"):
                self.error(f"attribute '{name}' needs a value", t)
            attrs[name] = value
            if self.accept("]"):
                break
            self.expect(",", "or ']' in the attribute list")
        return attrs

    def attribute_value(self, name, tok):
        if name in ("helpstring", "helpfile"):
            s = self.next()
            if s.kind != "string":
                self.error(f"'{name}' needs a string", s)
            return s.value
        if name == "id":
            return self.int_expr(tok)
        if name in ("helpcontext", "lcid"):
            return self.int_expr(tok)
        if name == "version":
            t = self.next()
            if t.kind != "number":
                self.error("version needs a number such as 1.0", t)
            return t.value
        if name == "pointer_default":
            t = self.expect_ident("unique, ref or ptr")
            if t.value not in ("unique", "ref", "ptr"):
                self.error(f"unknown pointer_default '{t.value}'", t)
            return t.value
        if name == "defaultvalue":
            return self.default_value(tok)
        self.error(f"attribute '{name}' takes no value", tok)

    def default_value(self, tok):
        neg = self.accept("-")
        t = self.next()
        if t.kind == "string":
            if neg:
                self.error("a string default cannot be negative", t)
            return ("str", t.value)
        if t.kind == "number":
            text = t.value
            if "." in text or ("e" in text.lower() and not text.lower().startswith("0x")):
                v = float(text)
                return ("num", repr(-v if neg else v))
            v = int(text, 0)
            return ("num", str(-v if neg else v))
        if t.kind == "ident":
            named = {"TRUE": 1, "FALSE": 0, "VARIANT_TRUE": -1, "VARIANT_FALSE": 0, "true": 1, "false": 0}
            if t.value in named:
                v = named[t.value]
            elif t.value in self.constants:
                v = self.constants[t.value]
            else:
                self.error(f"unknown name '{t.value}' in defaultvalue", t)
            return ("num", str(-v if neg else v))
        self.error(f"bad defaultvalue {describe(t)}", t)

    def int_expr(self, tok):
        """An integer: literal, known DISPID name or enumerator, with unary minus and | + - << between."""
        parts = []
        depth = 0
        start = self.peek()
        while True:
            t = self.peek()
            if t.kind == "eof":
                self.error("unterminated expression", t)
            if t.value == ")" and depth == 0:
                break
            if t.value == "," and depth == 0:
                break
            if t.value == "}" or t.value == ";":
                break
            self.next()
            if t.value == "(":
                depth += 1
            elif t.value == ")":
                depth -= 1
            if t.kind == "number":
                if "." in t.value:
                    self.error(f"integer expected, found {t.value}", t)
                parts.append(str(int(t.value, 0)))
            elif t.kind == "ident":
                if t.value in KNOWN_DISPIDS:
                    parts.append(str(KNOWN_DISPIDS[t.value]))
                elif t.value in self.constants:
                    parts.append(str(self.constants[t.value]))
                else:
                    self.error(f"unknown name '{t.value}' in an integer expression", t)
            elif t.value in ("|", "+", "-", "<<", ">>", "(", ")", "~"):
                parts.append(t.value)
            else:
                self.error(f"unexpected {describe(t)} in an integer expression", t)
        if not parts:
            self.error("integer expected", start)
        return safe_eval(" ".join(parts), self.fname, start.line)

    # --- file level
    def parse_file(self):
        while self.peek().kind != "eof":
            self.top_level(in_library=False)
        return self

    def top_level(self, in_library):
        t = self.peek()
        if t.value == "import" and t.kind == "ident":
            self.next()
            self.parse_import()
            return
        if t.value == "importlib" and t.kind == "ident":
            self.next()
            self.expect("(")
            s = self.next()
            if s.kind != "string":
                self.error("importlib needs a file name in quotes", s)
            self.expect(")")
            self.expect(";")
            return
        if t.value == "cpp_quote" and t.kind == "ident":
            self.next()
            self.expect("(")
            s = self.next()
            if s.kind != "string":
                self.error("cpp_quote needs a string", s)
            self.expect(")")
            self.accept(";")
            self.items.append(("cpp", s.value))
            return
        if t.value == "typedef" and t.kind == "ident":
            self.next()
            self.parse_enum(typedef=True, attrs=self.attributes(ENUM_ATTRS, "an enum"))
            return
        if t.value == ";":
            self.next()
            return
        # attribute list, then a keyword
        save = self.i
        if t.value == "[":
            # look ahead past the attribute list for the keyword to check attributes in place
            depth = 0
            j = self.i
            while True:
                tk = self.toks[j]
                if tk.kind == "eof":
                    self.error("unterminated attribute list", t)
                if tk.value == "[" and tk.kind == "op":
                    depth += 1
                elif tk.value == "]" and tk.kind == "op":
                    depth -= 1
                    if depth == 0:
                        break
                j += 1
            kw = self.toks[j + 1]
        else:
            kw = t
        self.i = save
        if kw.kind != "ident":
            self.error(f"expected a definition but found {describe(kw)}", kw)
        k = kw.value
        if k == "library":
            if in_library:
                self.error("a library cannot contain another library", kw)
            attrs = self.attributes(LIB_ATTRS, "a library")
            self.next()
            self.parse_library(attrs, kw)
        elif k == "interface":
            attrs = self.attributes(TYPE_ATTRS, "an interface")
            self.next()
            self.parse_interface(attrs, kw)
        elif k == "dispinterface":
            attrs = self.attributes(TYPE_ATTRS, "a dispinterface")
            self.next()
            self.parse_dispinterface(attrs, kw)
        elif k == "coclass":
            attrs = self.attributes((TYPE_ATTRS | {"appobject", "licensed", "noncreatable"}) - {"dual", "object"},
                                    "a coclass")
            self.next()
            self.parse_coclass(attrs, kw)
        elif k == "enum":
            attrs = self.attributes(ENUM_ATTRS, "an enum")
            self.parse_enum(typedef=False, attrs=attrs)
        else:
            self.error(f"'{k}' is not supported here (expected library, interface, dispinterface, coclass, "
                       f"enum, typedef enum, import or cpp_quote)", kw)

    def parse_import(self):
        while True:
            s = self.next()
            if s.kind != "string":
                self.error("import needs a file name in quotes", s)
            name = s.value
            base = os.path.basename(name)
            if base.lower() in ("oaidl.idl", "ocidl.idl", "unknwn.idl", "objidl.idl", "wtypes.idl"):
                pass  # the core interfaces come with com/unknown.h
            else:
                path = self.find_import(name, s)
                load_file(path, self.symbols, self.include_dirs, self.parsed_files, imported=True,
                          constants=self.constants)
                self.imports.append(os.path.splitext(base)[0] + ".h")
            if self.accept(";"):
                break
            self.expect(",", "between imported files")

    def find_import(self, name, tok):
        dirs = [os.path.dirname(os.path.abspath(self.fname))] + self.include_dirs
        for d in dirs:
            p = os.path.join(d, name)
            if os.path.isfile(p):
                return p
        self.error(f"imported file '{name}' not found", tok)

    def parse_library(self, attrs, kw):
        name = self.expect_ident("the library name").value
        if "uuid" not in attrs:
            self.error(f"library '{name}' has no uuid", kw)
        self.library = (name, attrs)
        self.items.append(("lib", name, attrs))
        self.expect("{")
        while not self.accept("}"):
            if self.peek().kind == "eof":
                self.error(f"library '{name}' is not closed", kw)
            self.top_level(in_library=True)
        self.accept(";")

    def declare(self, name, obj, tok):
        old = self.symbols.get(name)
        if old is not None and not (isinstance(old, Interface) and old.members == [] and getattr(old, "forward", False)):
            self.error(f"'{name}' is defined twice", tok)
        self.symbols[name] = obj

    def parse_interface(self, attrs, kw):
        nt = self.expect_ident("the interface name")
        name = nt.value
        if self.accept(";"):   # forward declaration
            if name not in self.symbols:
                itf = Interface(name, attrs, None, nt.line)
                itf.forward = True
                self.symbols[name] = itf
            return
        if "uuid" not in attrs:
            self.error(f"interface '{name}' has no uuid", kw)
        if "object" not in attrs and "dual" not in attrs and "oleautomation" not in attrs:
            self.error(f"interface '{name}' needs the attribute 'object'", kw)
        self.expect(":", f"and a base interface after '{name}'")
        bt = self.expect_ident("the base interface")
        if bt.value == "IUnknown":
            base = "IUnknown"
        elif bt.value == "IDispatch":
            base = "IDispatch"
        else:
            base = self.symbols.get(bt.value)
            if not isinstance(base, Interface) or base.is_disp or getattr(base, "forward", False):
                self.error(f"unknown base interface '{bt.value}'", bt)
        itf = Interface(name, attrs, base, nt.line)
        itf.is_dispatch = base == "IDispatch" or (isinstance(base, Interface) and base.is_dispatch)
        if "dual" in attrs and not itf.is_dispatch:
            self.error(f"dual interface '{name}' must derive from IDispatch", bt)
        self.declare(name, itf, nt)
        self.expect("{")
        while not self.accept("}"):
            if self.peek().kind == "eof":
                self.error(f"interface '{name}' is not closed", nt)
            if self.peek().value == "cpp_quote":
                self.error("cpp_quote is not supported inside an interface")
            m_attrs = self.attributes(MEMBER_ATTRS, "an interface member")
            rt = self.peek()
            ret = self.parse_type()
            if ret.kind != "HResult" or ret.ptr:
                self.error("interface members must return HRESULT", rt)
            mt = self.expect_ident("the member name")
            params = self.parse_params()
            self.expect(";", f"after member '{mt.value}'")
            itf.members.append(self.make_member(mt, m_attrs, params, itf, None))
        self.accept(";")
        self.items.append(itf)
        self.check_members(itf)

    def make_member(self, mt, attrs, params, itf, ret):
        kinds = [k for k in ("propget", "propput", "propputref") if k in attrs]
        if len(kinds) > 1:
            self.error("a member can be only one of propget, propput and propputref", mt)
        kind = {"propget": "get", "propput": "put", "propputref": "putref"}.get(kinds[0] if kinds else "", "method")
        if "readonly" in attrs:
            self.error("'readonly' applies only to dispinterface properties", mt)
        m = Member(mt.value, kind, params, attrs, mt.line, ret)
        m.dispid = attrs.get("id")
        return m

    def check_members(self, itf):
        """Parameter rules, DISPID assignment and uniqueness."""
        seen = {}
        ids_by_name = {}
        for m in itf.all_members():
            if m.dispid is not None:
                prev = ids_by_name.get(m.name.lower())
                if prev is not None and prev != m.dispid:
                    raise IdlError(self.fname, m.line, f"'{m.name}' has DISPID {m.dispid} here but {prev} before")
                ids_by_name[m.name.lower()] = m.dispid
        names_by_id = {}
        for name, i in ids_by_name.items():
            if i in names_by_id and names_by_id[i] != name:
                raise IdlError(self.fname, itf.line, f"DISPID {i} is used by '{names_by_id[i]}' and '{name}'")
            names_by_id[i] = name
        next_id = max([i for i in ids_by_name.values() if i > 0] + [0]) + 1
        for m in itf.all_members():
            key = m.name.lower()
            if m.dispid is None:
                if key not in ids_by_name:
                    ids_by_name[key] = next_id
                    next_id += 1
                m.dispid = ids_by_name[key]
            if (key, m.kind) in seen:
                raise IdlError(self.fname, m.line, f"member '{m.name}' is declared twice")
            seen[(key, m.kind)] = m
        for m in itf.members:
            self.check_params(m)

    def check_params(self, m):
        ps = m.params
        if len(ps) > MAX_PARAMS:
            raise IdlError(self.fname, m.line, f"'{m.name}' has more than {MAX_PARAMS} parameters")
        names = set()
        for idx, p in enumerate(ps):
            if p.name.lower() in names:
                raise IdlError(self.fname, p.line, f"parameter '{p.name}' is declared twice")
            names.add(p.name.lower())
            t = p.type
            if t.kind in ("Void", "HResult"):
                raise IdlError(self.fname, p.line, f"parameter '{p.name}' cannot have the type {t.cpp}")
            if p.retval:
                if idx != len(ps) - 1:
                    raise IdlError(self.fname, p.line, "[retval] must be the last parameter")
                if "out" not in p.attrs:
                    raise IdlError(self.fname, p.line, "[retval] needs [out]")
                if m.ret is not None:
                    raise IdlError(self.fname, p.line, "a dispinterface method returns its value directly, not by [retval]")
            if "out" in p.attrs and t.ptr != 1:
                raise IdlError(self.fname, p.line, f"[out] parameter '{p.name}' must be a pointer")
            if "in" in p.attrs and "out" not in p.attrs and t.ptr:
                raise IdlError(self.fname, p.line, f"[in] parameter '{p.name}' cannot be a pointer to a value")
            if "out" in p.attrs and p.optional and "defaultvalue" in p.attrs:
                raise IdlError(self.fname, p.line, f"[out] parameter '{p.name}' cannot have a default value")
            if "defaultvalue" in p.attrs:
                kind, _ = p.attrs["defaultvalue"]
                vk = t.value_kind()
                if kind == "str" and vk not in ("Bstr", "Variant"):
                    raise IdlError(self.fname, p.line, f"a text default does not fit parameter '{p.name}'")
                if vk in ("ItfDispatch", "ItfUnknown", "Dispatch", "Unknown", "Array"):
                    raise IdlError(self.fname, p.line, f"parameter '{p.name}' cannot have a default value")
            if p.type.ptr > 1:
                raise IdlError(self.fname, p.line, f"parameter '{p.name}': pointers to pointers are not supported")
        ins = [p for p in ps if not p.retval]
        last_put_value = m.kind in ("put", "putref")
        if last_put_value:
            if not ins or ins[-1].is_out:
                raise IdlError(self.fname, m.line, f"property put '{m.name}' needs the value as its last [in] parameter")
            if any(p.retval for p in ps):
                raise IdlError(self.fname, m.line, f"property put '{m.name}' cannot have a [retval]")
        if m.kind == "get":
            if m.ret is None and (not ps or not ps[-1].retval):
                raise IdlError(self.fname, m.line, f"property get '{m.name}' needs an [out, retval] parameter")
        check = ins[:-1] if last_put_value else ins
        seen_optional = False
        for p in check:
            if p.optional:
                seen_optional = True
            elif seen_optional:
                raise IdlError(self.fname, p.line, f"parameter '{p.name}' follows an optional parameter but is not optional")
        for p in ps:
            n = p.name
            if n in CPP_KEYWORDS or n in self.symbols or n in BASE_TYPES or n in ("call_", "cp_", "f", "o"):
                p.cpp_name = n + "_"

    def parse_dispinterface(self, attrs, kw):
        nt = self.expect_ident("the dispinterface name")
        name = nt.value
        if "uuid" not in attrs:
            self.error(f"dispinterface '{name}' has no uuid", kw)
        if "dual" in attrs or "object" in attrs:
            self.error(f"dispinterface '{name}' cannot be 'dual' or 'object'", kw)
        itf = Interface(name, attrs, "IDispatch", nt.line, is_disp=True)
        self.declare(name, itf, nt)
        self.expect("{")
        section = None
        while not self.accept("}"):
            t = self.peek()
            if t.kind == "eof":
                self.error(f"dispinterface '{name}' is not closed", nt)
            if t.kind == "ident" and t.value in ("properties", "methods") and self.peek(1).value == ":":
                self.next()
                self.next()
                if section == "methods" and t.value == "properties":
                    self.error("'properties:' must come before 'methods:'", t)
                section = t.value
                continue
            if t.kind == "ident" and t.value == "interface":
                self.error("a dispinterface listing an interface is not supported", t)
            if section is None:
                self.error("expected 'properties:' or 'methods:'", t)
            m_attrs = self.attributes(MEMBER_ATTRS, "a dispinterface member")
            if section == "properties":
                bad = [a for a in m_attrs if a in ("propget", "propput", "propputref")]
                if bad:
                    self.error(f"'{bad[0]}' is not allowed on a property (declare it in 'methods:')", t)
                if "id" not in m_attrs:
                    self.error("dispinterface members need [id(n)]", t)
                tt = self.peek()
                ptype = self.parse_type()
                if ptype.kind in ("Void", "HResult") or ptype.ptr:
                    self.error("a property needs a value type", tt)
                pt = self.expect_ident("the property name")
                self.expect(";", f"after property '{pt.value}'")
                getter = Member(pt.value, "get", [Param("pVal", Type(ptype.kind, ptype.cpp, 1, ptype.ref),
                                                        {"out": True, "retval": True}, pt.line)], m_attrs, pt.line)
                getter.dispid = m_attrs["id"]
                itf.members.append(getter)
                if "readonly" not in m_attrs:
                    setter = Member(pt.value, "put",
                                    [Param("newVal", ptype, {"in": True}, pt.line)], m_attrs, pt.line)
                    setter.dispid = m_attrs["id"]
                    itf.members.append(setter)
            else:
                if "id" not in m_attrs:
                    self.error("dispinterface members need [id(n)]", t)
                if "readonly" in m_attrs:
                    self.error("'readonly' applies only to properties", t)
                rt = self.peek()
                ret = self.parse_type()
                if ret.kind == "HResult":
                    self.error("dispinterface methods return their value, not HRESULT", rt)
                if ret.ptr:
                    self.error("a dispinterface method cannot return a pointer to a value", rt)
                mt = self.expect_ident("the method name")
                params = self.parse_params()
                self.expect(";", f"after method '{mt.value}'")
                m = self.make_member(mt, m_attrs, params, itf, ret)
                if m.kind == "get" and ret.kind == "Void":
                    self.error(f"property get '{m.name}' must return a value", rt)
                if m.kind in ("put", "putref") and ret.kind != "Void":
                    self.error(f"property put '{m.name}' must return void", rt)
                # the return value becomes a trailing [out, retval] parameter
                if ret.kind != "Void":
                    m.params.append(Param("pRetVal", Type(ret.kind, ret.cpp, 1, ret.ref), {"out": True, "retval": True}, mt.line))
                    m.ret = None
                    for p in m.params[:-1]:
                        if p.name == "pRetVal":
                            self.error("a parameter named 'pRetVal' clashes with the returned value", mt)
                itf.members.append(m)
        self.accept(";")
        self.items.append(itf)
        self.check_members(itf)

    def parse_coclass(self, attrs, kw):
        nt = self.expect_ident("the coclass name")
        if "uuid" not in attrs:
            self.error(f"coclass '{nt.value}' has no uuid", kw)
        members = []
        self.expect("{")
        while not self.accept("}"):
            if self.peek().kind == "eof":
                self.error(f"coclass '{nt.value}' is not closed", nt)
            m_attrs = self.attributes(COCLASS_MEMBER_ATTRS, "a coclass member")
            k = self.expect_ident("'interface' or 'dispinterface'")
            if k.value not in ("interface", "dispinterface"):
                self.error(f"expected 'interface' or 'dispinterface' but found '{k.value}'", k)
            it = self.expect_ident("an interface name")
            self.expect(";")
            if it.value in ("IDispatch", "IUnknown"):
                ref = it.value
            else:
                ref = self.symbols.get(it.value)
                if not isinstance(ref, Interface) or getattr(ref, "forward", False):
                    self.error(f"unknown interface '{it.value}'", it)
                if (k.value == "dispinterface") != ref.is_disp:
                    self.error(f"'{it.value}' is {'a dispinterface' if ref.is_disp else 'an interface'}", it)
                if "source" in m_attrs:
                    if not ref.is_disp:
                        self.error(f"source interface '{it.value}' must be a dispinterface", it)
                    ref.is_source = True
            members.append((m_attrs, ref))
        self.accept(";")
        c = Coclass(nt.value, attrs, members, nt.line)
        self.declare(nt.value, c, nt)
        self.items.append(c)

    def parse_enum(self, typedef, attrs):
        kw = self.expect("enum")
        tag = None
        if self.peek().kind == "ident":
            tag = self.next().value
        self.expect("{")
        values = []
        cur = -1
        while not self.accept("}"):
            if self.peek().kind == "eof":
                self.error("enum is not closed", kw)
            self.attributes(ENUMERATOR_ATTRS, "an enumerator")
            et = self.expect_ident("an enumerator name")
            if self.accept("="):
                cur = self.int_expr(et)
            else:
                cur += 1
            if et.value in self.constants:
                self.error(f"enumerator '{et.value}' is defined twice", et)
            if not -2**31 <= cur < 2**32:
                self.error(f"value of '{et.value}' does not fit 32 bits", et)
            if cur >= 2**31:
                cur -= 2**32
            self.constants[et.value] = cur
            values.append((et.value, cur))
            if not self.accept(","):
                self.expect("}", "or ',' in the enum")
                break
        name = tag
        if typedef:
            name = self.expect_ident("the type name after the enum").value
        self.expect(";")
        if name is None:
            self.error("an enum needs a name", kw)
        e = Enum(name, values, kw.line)
        self.declare(name, e, kw)
        if typedef and tag and tag != name:
            self.symbols.setdefault(tag, e)
        self.items.append(e)

    def parse_type(self):
        t = self.next()
        if t.kind != "ident":
            self.i -= 1
            self.error(f"expected a type but found {describe(t)}", t)
        v = t.value
        if v == "const":
            return self.parse_type()
        if v == "void":
            typ = Type("Void", "void")
        elif v == "HRESULT":
            typ = Type("HResult", "HRESULT")
        elif v == "SAFEARRAY":
            self.expect("(")
            inner = self.next()
            if inner.value != "VARIANT":
                self.error(f"only SAFEARRAY(VARIANT) is supported, not SAFEARRAY({inner.value})", inner)
            self.expect(")")
            typ = Type("Array", "SAFEARRAY*")
        elif v == "unsigned":
            nxt = self.peek()
            key = nxt.value if nxt.kind == "ident" and nxt.value in ("long", "int", "short", "char") else None
            if key:
                self.next()
            kind, cpp = UNSIGNED[key]
            typ = Type(kind, cpp)
        elif v == "enum":
            et = self.expect_ident("an enum name")
            e = self.symbols.get(et.value)
            if not isinstance(e, Enum):
                self.error(f"unknown enum '{et.value}'", et)
            typ = Type("Enum", e.name, ref=e)
        elif v in BASE_TYPES:
            kind, cpp = BASE_TYPES[v]
            typ = Type(kind, cpp)
            if kind in ("Dispatch", "Unknown"):
                if not self.accept("*"):
                    self.error(f"{v} must be used as a pointer ({v}*)", t)
        else:
            s = self.symbols.get(v)
            if isinstance(s, Enum):
                typ = Type("Enum", s.name, ref=s)
            elif isinstance(s, Interface):
                if not self.accept("*"):
                    self.error(f"interface '{v}' must be used as a pointer ({v}*)", t)
                typ = Type("Interface", v, ref=s)
            else:
                self.error(f"unknown type '{v}'", t)
        while self.accept("*"):
            typ.ptr += 1
        return typ

    def parse_params(self):
        self.expect("(")
        params = []
        if self.accept(")"):
            return params
        if self.peek().value == "void" and self.peek(1).value == ")":
            self.next()
            self.next()
            return params
        while True:
            attrs = self.attributes(PARAM_ATTRS, "a parameter")
            tt = self.peek()
            typ = self.parse_type()
            nt = self.expect_ident("a parameter name")
            params.append(Param(nt.value, typ, attrs, tt.line))
            if self.accept(")"):
                break
            self.expect(",", "or ')' in the parameter list")
        return params


def describe(t):
    if t.kind == "eof":
        return "the end of the file"
    if t.kind == "string":
        return f'"{t.value}"'
    return f"'{t.value}'"


def safe_eval(expr, fname, line):
    try:
        tree = ast.parse(expr, mode="eval")
    except SyntaxError:
        raise IdlError(fname, line, f"malformed integer expression '{expr}'")
    allowed = (ast.Expression, ast.BinOp, ast.UnaryOp, ast.Constant, ast.BitOr, ast.Add, ast.Sub,
               ast.LShift, ast.RShift, ast.USub, ast.Invert, ast.UAdd)
    for node in ast.walk(tree):
        if not isinstance(node, allowed):
            raise IdlError(fname, line, f"malformed integer expression '{expr}'")
    return eval(compile(tree, "<expr>", "eval"), {"__builtins__": {}}, {})


def load_file(path, symbols, include_dirs, parsed_files, imported, constants=None):
    path = os.path.abspath(path)
    if path in parsed_files:
        return parsed_files[path]
    try:
        with open(path, encoding="utf-8") as f:
            text = f.read()
    except OSError as e:
        raise IdlError(path, 0, f"cannot read the file: {e.strerror}")
    except UnicodeDecodeError:
        raise IdlError(path, 0, "the file is not UTF-8 text")
    parsed_files[path] = None
    p = Parser(path, text, symbols, include_dirs, parsed_files)
    if constants is not None:
        p.constants = constants
    p.parse_file()
    if imported:
        for it in p.items:
            if not isinstance(it, tuple):
                it.imported = True
    parsed_files[path] = p
    return p


# ------------------------------------------------------------- generator

def guid_init(u):
    a, b, c, d, e = u.split("-")
    bytes_ = [d[0:2], d[2:4]] + [e[i:i + 2] for i in range(0, 12, 2)]
    return f"0x{a}, 0x{b}, 0x{c}, " + ", ".join(f"0x{x}" for x in bytes_)


def cstr(s):
    if s is None:
        return "nullptr"
    out = ['"']
    for ch in s.encode("utf-8"):
        c = chr(ch)
        if c == '"' or c == "\\":
            out.append("\\" + c)
        elif 32 <= ch < 127 and c != "?":
            out.append(c)
        else:
            out.append("\\%03o" % ch)
    out.append('"')
    return "".join(out)


def param_flags(p):
    f = []
    if p.is_in:
        f.append("com::kParamIn")
    if p.is_out:
        f.append("com::kParamOut")
    if p.retval:
        f.append("com::kParamRetval")
    if p.optional:
        f.append("com::kParamOptional")
    return " | ".join(f) if f else "0"


def iid_ref(t):
    if t.kind == "Interface":
        return f"&::{t.cpp}::iid"
    return "nullptr"


def default_text(p):
    d = p.attrs.get("defaultvalue")
    if d is None:
        return "nullptr"
    kind, v = d
    return cstr('"' + v if kind == "str" else v)


KIND_FLAG = {"method": "DISPATCH_METHOD", "get": "DISPATCH_PROPERTYGET", "put": "DISPATCH_PROPERTYPUT",
             "putref": "DISPATCH_PROPERTYPUTREF"}
KIND_ORDER = {"method": 0, "get": 1, "put": 2, "putref": 3}


def accessor(p):
    """The CallFrame expression that hands parameter p to the C++ call."""
    t = p.type
    if p.is_out:
        return f"f.out<{t.base_cpp()}>"
    return f"f.in<{t.base_cpp()}>"


HOLDERS = {"Bstr": "com::Bstr", "Variant": "com::Variant"}


def holder(p):
    """The holder class a caller passes for a BSTR or VARIANT by reference
    (in/out or out, not the return value), else None. The callee may free
    and replace what such an argument points at, so the caller hands its
    value over in a holder that takes back what is written; a bare pointer
    into a value the caller still owns would be freed twice."""
    if p.is_out and not p.retval and p.type.ptr == 1:
        return HOLDERS.get(p.type.kind)
    return None


def caller_param(p):
    """A parameter as the calling side (client wrapper, event firing) declares it."""
    h = holder(p)
    if h is not None:
        return f"{h}& {p.cpp_name}"
    if not p.is_out and p.type.value_kind() == "Variant":
        return f"const VARIANT& {p.cpp_name}"
    return f"{p.type.cpp_decl()} {p.cpp_name}"


def null_out(p):
    """Statements that give the slot of an [out]-only interface reference or
    array a defined value, null, before the call, so that it is null also
    when the call fails. By COM's rule an out-only slot may hold anything:
    it is written, never read nor freed. A holder (ComPtr, Bstr, Variant)
    releases what it held when its address is taken for the call; BSTR and
    VARIANT [out] parameters come in holders that ArgList::addOut empties,
    and a returned value's slot is written by ArgList::invoke."""
    if p.is_in or not p.is_out or p.retval or p.type.ptr != 1 or holder(p) is not None:
        return []
    if p.type.value_kind() in ("Dispatch", "Unknown", "ItfDispatch", "ItfUnknown", "Array"):
        return [f"  if ({p.cpp_name}) *{p.cpp_name} = nullptr;"]
    return []


def retval_param(p):
    """The returned value's parameter as a client wrapper declares it: a
    VARIANT's slot is a com::VariantOut, which empties a com::Variant given
    by its address and takes a bare VARIANT* as it is."""
    if p.type.ptr == 1 and p.type.value_kind() == "Variant":
        return f"com::VariantOut {p.cpp_name}"
    return f"{p.type.cpp_decl()} {p.cpp_name}"


def caller_arg(p):
    """The statement that adds parameter p to the ArgList call_."""
    if holder(p) is not None:
        return f"  call_.{'addInOut' if p.is_in else 'addOut'}({p.cpp_name});"
    if p.is_out:
        return f"  call_.addRef(com::ArgType::{p.type.value_kind()}, {p.cpp_name});"
    return f"  call_.add(com::ArgType::{p.type.value_kind()}, &{p.cpp_name});"


def method_decl(m, pure, with_names=True, prefix="virtual "):
    args = []
    for p in m.params:
        decl = p.type.cpp_decl()
        args.append(f"{decl} {p.cpp_name}" if with_names else decl)
    s = f"{prefix}HRESULT {m.cpp_name()}({', '.join(args)})"
    return s


def emit_table(out, owner_cpp, self_cast, itf, table_name, help_text):
    """Emits the member table of itf and the DispTable definition `table_name`."""
    members = sorted(itf.all_members(), key=lambda m: (m.dispid, KIND_ORDER[m.kind]))
    sym = re.sub(r"\W", "_", table_name)
    for idx, m in enumerate(members):
        if m.params:
            out.append(f"const com::ParamInfo {sym}_p{idx}[] = {{")
            for p in m.params:
                out.append(f"    {{{cstr(p.name)}, com::ArgType::{p.type.value_kind()}, {param_flags(p)}, "
                           f"{iid_ref(p.type)}, {default_text(p)}}},")
            out.append("};")
    out.append(f"const com::MemberInfo {sym}_members[] = {{")
    for idx, m in enumerate(members):
        call_args = ", ".join(f"{accessor(p)}({i})" for i, p in enumerate(m.params))
        thunk = (f"[](void* o, com::CallFrame& f) -> HRESULT {{ return {self_cast}->{m.cpp_name()}({call_args}); }}"
                 if call_args else
                 f"[](void* o, com::CallFrame&) -> HRESULT {{ return {self_cast}->{m.cpp_name()}(); }}")
        params = f"{sym}_p{idx}" if m.params else "nullptr"
        out.append(f"    {{{cstr(m.name)}, {m.dispid}, {KIND_FLAG[m.kind]}, {len(m.params)}, {params}, "
                   f"{cstr(m.help)},")
        out.append(f"     {thunk}}},")
    out.append("};")
    return sym, len(members)


class Generator:
    def __init__(self, parser, stem):
        self.p = parser
        self.stem = stem
        self.h = []
        self.c = []

    def run(self):
        p = self.p
        items = p.items
        has_events = any(isinstance(i, Interface) and i.is_source for i in items)
        h, c = self.h, self.c
        h.append(f"// Generated by idlc from {os.path.basename(p.fname)}. Do not edit.")
        h.append("#pragma once")
        h.append("")
        h.append('#include "com/dispatch.h"')
        if has_events:
            h.append('#include "com/connection.h"')
        for imp in p.imports:
            h.append(f'#include "{imp}"')
        h.append("")
        fwd = [i for i in items if isinstance(i, Interface)]
        for i in fwd:
            h.append(f"struct {i.name};")
        if fwd:
            h.append("")
        c.append(f"// Generated by idlc from {os.path.basename(p.fname)}. Do not edit.")
        c.append(f'#include "{self.stem}.h"')
        c.append("")
        c.append("namespace {")
        c.append("")
        body_c = []
        for it in items:
            if isinstance(it, tuple):
                if it[0] == "cpp":
                    h.append(it[1])
                elif it[0] == "lib":
                    _, name, attrs = it
                    h.append(f"constexpr GUID LIBID_{name}{{{self.guid_braced(attrs['uuid'])}}};")
                    h.append("")
            elif isinstance(it, Enum):
                self.enum(it)
            elif isinstance(it, Interface):
                if it.is_disp:
                    self.dispinterface(it, body_c)
                else:
                    self.interface(it, body_c)
            elif isinstance(it, Coclass):
                self.coclass(it)
        c.append("}  // namespace")
        c.append("")
        c.extend(body_c)
        # The slot type of a returned VARIANT, only where a wrapper has one.
        if any("com::VariantOut" in line for line in h):
            h.insert(h.index('#include "com/dispatch.h"') + 1, '#include "com/VariantOut.h"')

    @staticmethod
    def guid_braced(u):
        a, b, c, d, e = u.split("-")
        bytes_ = [d[0:2], d[2:4]] + [e[i:i + 2] for i in range(0, 12, 2)]
        return "0x%s, 0x%s, 0x%s, {%s}" % (a, b, c, ", ".join("0x" + x for x in bytes_))

    def enum(self, e):
        h = self.h
        h.append(f"enum {e.name} : LONG {{")
        for n, v in e.values:
            h.append(f"  {n} = {v},")
        h.append("};")
        h.append("")

    def interface(self, it, body_c):
        h, c = self.h, self.c
        base = it.base if isinstance(it.base, str) else it.base.name
        h.append(f"struct {it.name} : public {base} {{")
        h.append(f"  COM_IID({guid_init(it.attrs['uuid'])});")
        if it.is_dispatch:
            h.append("  static const com::DispTable dispTable;")
        for m in it.members:
            h.append(f"  {method_decl(m, True)} = 0;")
        h.append("")
        h.append(" protected:")
        h.append(f"  ~{it.name}() = default;")
        h.append("};")
        h.append(f"constexpr IID IID_{it.name} = {it.name}::iid;")
        h.append("")
        if it.is_dispatch:
            sym, n = emit_table(c, it.name, f"static_cast<{it.name}*>(o)", it, it.name, it.attrs.get("helpstring"))
            c.append("")
            body_c.append(f"const com::DispTable {it.name}::dispTable{{{cstr(it.name)}, "
                          f"{cstr(it.attrs.get('helpstring'))}, {sym}_members, {n}}};")
            body_c.append("")

    def dispinterface(self, it, body_c):
        h, c = self.h, self.c
        name = it.name
        h.append(f"struct {name} : public IDispatch {{")
        h.append(f"  COM_IID({guid_init(it.attrs['uuid'])});")
        h.append("")
        h.append(" protected:")
        h.append(f"  ~{name}() = default;")
        h.append("};")
        h.append(f"constexpr IID DIID_{name} = {name}::iid;")
        h.append("")
        help_ = it.attrs.get("helpstring")
        if it.is_source:
            self.sink(it, body_c)
            self.proxy(it, body_c)
            return
        # server base
        sname = f"{name}Server"
        h.append(f"// Server base of {name}: implement the members, serve IDispatch with")
        h.append(f"// com::DispatchImpl<{sname}>.")
        h.append(f"class {sname} : public {name} {{")
        h.append(" public:")
        h.append("  static const com::DispTable dispTable;")
        for m in it.members:
            h.append(f"  {method_decl(m, True)} = 0;")
        h.append("")
        h.append(" protected:")
        h.append(f"  ~{sname}() = default;")
        h.append("};")
        h.append("")
        sym, n = emit_table(c, sname, f"static_cast<{sname}*>(o)", it, sname, help_)
        c.append("")
        body_c.append(f"const com::DispTable {sname}::dispTable{{{cstr(name)}, {cstr(help_)}, {sym}_members, {n}}};")
        body_c.append("")
        self.client(it, body_c)

    def client(self, it, body_c):
        h = self.h
        cname = f"{it.name}Client"
        h.append(f"// Calls the members of {it.name} through IDispatch::Invoke by DISPID.")
        h.append(f"class {cname} : public com::DispatchClient {{")
        h.append(" public:")
        h.append("  using com::DispatchClient::DispatchClient;")
        for m in it.members:
            args = [caller_param(p) if not p.retval else retval_param(p) for p in m.params]
            h.append(f"  HRESULT {m.cpp_name()}({', '.join(args)});")
            body = []
            ret = m.params[-1] if m.params and m.params[-1].retval else None
            ins = [p for p in m.params if not p.retval]
            body.append(f"HRESULT {cname}::{m.cpp_name()}({', '.join(args)}) {{")
            for p in m.params:
                body.extend(null_out(p))
            body.append(f"  com::ArgList call_({len(ins)});")
            for p in ins:
                body.append(caller_arg(p))
            if ret is not None:
                body.append(f"  return call_.invoke(get(), {m.dispid}, {KIND_FLAG[m.kind]}, "
                            f"com::ArgType::{ret.type.value_kind()}, {iid_ref(ret.type)}, {ret.cpp_name});")
            else:
                body.append(f"  return call_.invoke(get(), {m.dispid}, {KIND_FLAG[m.kind]});")
            body.append("}")
            body_c.extend(body)
            body_c.append("")
        h.append("};")
        h.append("")

    def sink(self, it, body_c):
        h, c = self.h, self.c
        name = it.name
        sname = f"{name}Sink"
        help_ = it.attrs.get("helpstring")
        h.append(f"// Event sink of {name} for hosts: override the handlers of the events")
        h.append("// wanted, create with new, then Advise(source); Unadvise() before the last Release.")
        h.append(f"class {sname} : public com::SinkBase {{")
        h.append(" public:")
        h.append("  static const com::DispTable dispTable;")
        h.append(f"  {sname}() : com::SinkBase({name}::iid, dispTable) {{}}")
        for m in it.members:
            h.append(f"  {method_decl(m, False, with_names=False)} {{ return S_OK; }}")
        h.append("")
        h.append(" protected:")
        h.append(f"  ~{sname}() override = default;")
        h.append("};")
        h.append("")
        sym, n = emit_table(c, sname, f"static_cast<{sname}*>(static_cast<com::SinkBase*>(o))", it, sname, help_)
        c.append("")
        body_c.append(f"const com::DispTable {sname}::dispTable{{{cstr(name)}, {cstr(help_)}, {sym}_members, {n}}};")
        body_c.append("")

    def proxy(self, it, body_c):
        h = self.h
        pname = f"CProxy_{it.name}"
        h.append(f"// Fires the events of {it.name} to every connected sink; derive the")
        h.append("// source class from it and list it in com::ConnectionPointContainerImpl.")
        h.append(f"class {pname} {{")
        h.append(" public:")
        h.append(f"  {pname}() : cp_({it.name}::iid) {{}}")
        h.append("  com::ConnectionPoint& connectionPoint() { return cp_; }")
        for m in it.members:
            if m.kind != "method":
                continue
            ps = [p for p in m.params if not p.retval]
            args = ", ".join(caller_param(p) if holder(p) else f"{p.type.cpp_decl()} {p.cpp_name}" for p in ps)
            h.append(f"  HRESULT Fire_{m.name}({args});")
            body_c.append(f"HRESULT {pname}::Fire_{m.name}({args}) {{")
            for p in ps:
                body_c.extend(null_out(p))
            body_c.append(f"  com::ArgList call_({len(ps)});")
            for p in ps:
                body_c.append(caller_arg(p))
            body_c.append(f"  return call_.fire(cp_, {m.dispid});")
            body_c.append("}")
            body_c.append("")
        h.append("")
        h.append(" protected:")
        h.append("  com::ConnectionPoint cp_;")
        h.append("};")
        h.append("")

    def coclass(self, co):
        h = self.h
        h.append(f"struct {co.name} {{")
        h.append(f"  static constexpr CLSID clsid{{{self.guid_braced(co.attrs['uuid'])}}};")
        default = next((r for a, r in co.members if "default" in a and "source" not in a), None)
        if default is None:
            default = next((r for a, r in co.members if "source" not in a), None)
        source = next((r for a, r in co.members if "default" in a and "source" in a), None)
        if source is None:
            source = next((r for a, r in co.members if "source" in a), None)
        if default is not None:
            h.append(f"  using DefaultInterface = {default if isinstance(default, str) else '::' + default.name};")
        if source is not None:
            h.append(f"  using DefaultSource = ::{source.name};")
        h.append("};")
        h.append(f"constexpr CLSID CLSID_{co.name} = {co.name}::clsid;")
        h.append("")


def write_atomic(path, text):
    d = os.path.dirname(path) or "."
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except OSError:
        pass
    fd, tmp = tempfile.mkstemp(dir=d, prefix=".idlc-")
    try:
        with os.fdopen(fd, "w", encoding="utf-8") as f:
            f.write(text)
            f.flush()
            os.fsync(f.fileno())
        os.replace(tmp, path)
    except BaseException:
        try:
            os.unlink(tmp)
        except OSError:
            pass
        raise


def main(argv):
    ap = argparse.ArgumentParser(prog="idlc", description="interface compiler: .idl to C++")
    ap.add_argument("-I", dest="include", action="append", default=[], help="folder searched for imports")
    ap.add_argument("-o", dest="outdir", required=True, help="output folder")
    ap.add_argument("input")
    a = ap.parse_args(argv)
    try:
        symbols = {}
        parser = load_file(a.input, symbols, [os.path.abspath(d) for d in a.include], {}, imported=False)
        stem = os.path.splitext(os.path.basename(a.input))[0]
        g = Generator(parser, stem)
        g.run()
        os.makedirs(a.outdir, exist_ok=True)
        write_atomic(os.path.join(a.outdir, stem + ".h"), "\n".join(g.h) + "\n")
        write_atomic(os.path.join(a.outdir, stem + ".cpp"), "\n".join(g.c) + "\n")
    except IdlError as e:
        print(str(e), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
