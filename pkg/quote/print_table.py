#!/usr/bin/env python3
"""Writes the ranges of printable code points as a C++ table.

Printable are the code points of Unicode's letters, marks, numbers,
punctuation and symbols (general categories L, M, N, P and S) and U+0020;
everything else, unassigned code points included, is not.

    print_table.py UnicodeData.txt OUTPUT
"""
import sys


def printable_ranges(lines):
    printable = []
    first = None
    for line in lines:
        fields = line.split(";")
        if len(fields) < 3:
            continue
        code, name, category = int(fields[0], 16), fields[1], fields[2]
        # Large blocks are given as a first and a last line.
        if name.endswith(", First>"):
            first = code
            continue
        start = first if name.endswith(", Last>") else code
        first = None
        if category[0] in "LMNPS" or code == 0x20:
            printable.append((start, code))
    merged = []
    for lo, hi in sorted(printable):
        if merged and lo == merged[-1][1] + 1:
            merged[-1] = (merged[-1][0], hi)
        else:
            merged.append((lo, hi))
    return merged


def main():
    source, output = sys.argv[1], sys.argv[2]
    with open(source, encoding="utf-8") as f:
        ranges = printable_ranges(f)
    with open(output, "w", encoding="utf-8") as f:
        f.write("// Written by print_table.py from UnicodeData.txt; do not edit.\n")
        f.write("// Ranges of printable code points, ascending and disjoint.\n")
        for lo, hi in ranges:
            f.write("{0x%04X, 0x%04X},\n" % (lo, hi))


if __name__ == "__main__":
    main()
