#!/usr/bin/env python3
"""The core as bcc would take it, checked before any run: bcc compiles some
valid C wrongly without a word. Each core file must

- compile as C89 with gcc -std=c89 -pedantic (warnings are errors), where
  u32 is unsigned long: no C++ or C99 beside the common subset;
- compile with bcc -ansi -Md -Dconst=, when bcc is given;
- pass no argument that bcc would push at another width than the
  parameter's: bcc -ansi converts no argument to its prototype's type, and
  pushes a long as 4 bytes, anything narrower as 2 (an int constant given
  to a u32 parameter needs its cast);
- pass and take no struct by value (bcc copies it over the data segment);
- cast no negative constant to an unsigned long (bcc folds (u32)-1 wrongly);
- divide no signed long (bcc's signed long division differs for negative
  operands);
- hold no float or double (bcc calls a float library that no DOS build links);
- use no #pragma once (bcc ignores it) and no '\\a' (bcc's assembler step
  fails on it).

The argument, struct, constant, division and float checks read clang's
syntax tree of the file compiled as C89.

usage: core_c_check.py --gcc GCC --clang CLANG [--bcc BCC] --include DIR FILE...
"""

import argparse
import json
import os
import re
import subprocess
import sys
import tempfile


def bcc_width(type_text):
    """The bytes bcc pushes for an argument of this (desugared) integral type."""
    return 4 if re.search(r"\blong\b", type_text) else 2


def type_of(node):
    t = node.get("type", {})
    return t.get("desugaredQualType", t.get("qualType", ""))


def strip_parens(node):
    while node.get("kind") == "ParenExpr":
        node = node["inner"][0]
    return node


class Tree:
    """Walks clang's JSON tree in its own order, which is the order in which
    it names a location's file only where the file changes."""

    def __init__(self, source_root):
        self.root = os.path.realpath(source_root)
        self.file = ""
        self.line = 0
        self.faults = []

    def follow(self, loc):
        if not loc:
            return
        for part in ("spellingLoc", "expansionLoc"):
            if part in loc:
                self.follow(loc[part])
        if "file" in loc:
            self.file = loc["file"]
        if "line" in loc:
            self.line = loc["line"]

    def ours(self):
        return os.path.realpath(self.file).startswith(self.root + os.sep)

    def fault(self, what):
        if self.ours():
            place = os.path.relpath(os.path.realpath(self.file), self.root)
            self.faults.append(f"{place}:{self.line}: {what}")

    def walk(self, node):
        if not isinstance(node, dict):
            return
        self.follow(node.get("loc"))
        self.follow(node.get("range", {}).get("begin"))
        here = (self.file, self.line)
        self.look_at(node)
        self.follow(node.get("range", {}).get("end"))
        for child in node.get("inner", []):
            if child.get("kind") and child is not None:
                self.walk(child)
        del here

    def look_at(self, node):
        kind = node.get("kind")
        if kind in ("ParmVarDecl", "VarDecl", "FieldDecl", "FunctionDecl", "CStyleCastExpr",
                    "FloatingLiteral") and re.search(r"\b(float|double)\b", type_of(node)):
            self.fault(f"a float or double: {type_of(node)}")
        if kind == "ParmVarDecl" and type_of(node).startswith("struct "):
            self.fault(f"a struct passed by value: {node.get('name', '')} ({type_of(node)})")
        if kind == "CallExpr":
            for number, argument in enumerate(node.get("inner", [])[1:], start=1):
                self.look_at_argument(number, argument)
        if kind in ("CStyleCastExpr", "ImplicitCastExpr") and node.get("castKind") == "IntegralCast":
            target = type_of(node)
            operand = strip_parens(node["inner"][0])
            if (re.search(r"\bunsigned long\b", target) and operand.get("kind") == "UnaryOperator"
                    and operand.get("opcode") in ("-", "~")):
                self.fault(f"a negative constant cast to {target}")
        if kind == "BinaryOperator" and node.get("opcode") in ("/", "%") and \
                type_of(node) == "long":
            self.fault(f"a signed long {node['opcode']}")
        if kind == "CompoundAssignOperator" and node.get("opcode") in ("/=", "%=") and \
                node.get("computeResultType", {}).get("qualType") == "long":
            self.fault(f"a signed long {node['opcode']}")

    def look_at_argument(self, number, argument):
        if type_of(argument).startswith("struct "):
            self.fault(f"argument {number}: a struct passed by value")
        if argument.get("kind") != "ImplicitCastExpr" or argument.get("castKind") != "IntegralCast":
            return
        parameter = type_of(argument)
        given = type_of(argument["inner"][0])
        if bcc_width(parameter) != bcc_width(given):
            self.fault(f"argument {number} is {given}, the parameter {parameter}: "
                       f"bcc would push {bcc_width(given)} bytes for {bcc_width(parameter)}")


def run(command):
    done = subprocess.run(command, capture_output=True, text=True)
    return done.returncode, done.stdout + done.stderr


def check_file(args, path, source_root):
    faults = []
    include = ["-I" + args.include]
    code, said = run([args.gcc, "-std=c89", "-pedantic", "-Wall", "-Wextra", "-Werror",
                      "-fsyntax-only", *include, path])
    if code != 0:
        faults.append(f"{path}: not C89 to gcc:\n{said}")
    if args.bcc:
        with tempfile.TemporaryDirectory() as scratch:
            code, said = run([args.bcc, "-ansi", "-Md", "-Dconst=", *include, "-c", path,
                              "-o", os.path.join(scratch, "core.o")])
        if code != 0 or said.strip():
            faults.append(f"{path}: bcc says:\n{said}")
    code, said = run([args.clang, "-std=c89", "-Xclang", "-ast-dump=json", "-fsyntax-only",
                      *include, path])
    if code != 0:
        faults.append(f"{path}: clang cannot read it:\n{said[-2000:]}")
        return faults
    tree = Tree(source_root)
    tree.walk(json.loads(said))
    faults.extend(tree.faults)
    return faults


def check_text(path):
    faults = []
    with open(path, encoding="utf-8") as source:
        for number, line in enumerate(source, start=1):
            if re.match(r"\s*#\s*pragma\s+once\b", line):
                faults.append(f"{path}:{number}: #pragma once (use an include guard)")
            if re.search(r"(?<!\\)\\a", line):
                faults.append(f"{path}:{number}: '\\a' (write '\\x07')")
    return faults


def included_headers(paths, include_dir):
    """The project's headers that the files include, and those they include."""
    seen, todo = set(), list(paths)
    while todo:
        with open(todo.pop(), encoding="utf-8") as source:
            for name in re.findall(r'^\s*#\s*include\s+"([^"]+)"', source.read(), re.MULTILINE):
                header = os.path.join(include_dir, name)
                if os.path.exists(header) and header not in seen:
                    seen.add(header)
                    todo.append(header)
    return sorted(seen)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--gcc", required=True)
    parser.add_argument("--clang", required=True)
    parser.add_argument("--bcc")
    parser.add_argument("--include", required=True, help="the folder the core's includes name")
    parser.add_argument("files", nargs="+")
    args = parser.parse_args()
    source_root = os.path.dirname(os.path.realpath(args.include))
    faults = []
    for path in args.files:
        faults.extend(check_file(args, path, source_root))
    for path in args.files + included_headers(args.files, args.include):
        faults.extend(check_text(path))
    for fault in dict.fromkeys(faults):
        print(fault)
    print(f"{len(args.files)} files, {len(set(faults))} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
