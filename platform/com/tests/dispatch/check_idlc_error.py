#!/usr/bin/env python3
"""Runs idlc on a malformed file and checks that it stops with a nonzero
exit code and a message "<file>:<line>: error: ..." containing the text
the file's first line expects ("// expect: <line> <text>")."""
import re
import subprocess
import sys

idlc, idl, outdir = sys.argv[1:4]
first = open(idl, encoding="utf-8").readline()
m = re.match(r"\s*//\s*expect:\s*(\d+)\s+(.*\S)", first)
if not m:
    sys.exit(f"{idl}: first line must be '// expect: <line> <text>'")
line, text = m.group(1), m.group(2)
r = subprocess.run([sys.executable, idlc, "-o", outdir, idl], capture_output=True, text=True)
print(r.stderr, end="")
if r.returncode == 0:
    sys.exit("idlc accepted the file")
expected = f"{idl}:{line}: error: "
if expected not in r.stderr:
    sys.exit(f"expected a message starting '{expected}'")
if text not in r.stderr:
    sys.exit(f"expected the message to contain '{text}'")
