#!/usr/bin/env python3
"""Writes print/maps_data.inc: the print maps of pages 1-3 as flat tables,
from the field catalogue (kinds and lengths) and the places below."""
import re, sys
from pathlib import Path

HERE = Path(__file__).resolve().parent

CAT = open(HERE.parent.parent / 'form' / 'tools' / 'catalogue.txt').read()
KINDS = {"T": 0, "H": 1, "C": 2, "Ct": 3, "m": 4, "N": 5, "V": 6, "D": 7, "G": 8,
         "A": 9, "K": 10, "X": 11, "R": 13}
BOXES = {1, 2, 3, 4, 8}

# table -> list of (kind, length) by record (1-based)
tables = {}
for line in CAT.splitlines():
    m = re.match(r'- ([A-X]-\d) \((\d+)\): (.*)', line)
    if not m: continue
    name, count, body = m.group(1), int(m.group(2)), m.group(3)
    recs = {}
    last = None
    for part in re.split(r'; (?=\d)', body):
        pm = re.match(r'(\d+)(?:-(\d+))? (Ct|[A-Za-z])(\d*)', part)
        a = int(pm.group(1)); b = int(pm.group(2) or a)
        letter = pm.group(3); length = pm.group(4)
        if letter == 'm':
            kind, ln = 4, 1
        else:
            kind, ln = KINDS[letter], int(length or 1)
        for r in range(a, b + 1): recs[r] = (kind, ln)
    assert len(recs) == count, (name, len(recs), count)
    tables[name] = recs

def kind(code):
    t, _, r = code.rpartition('-')
    return tables[t][int(r)][0]

def length(code):
    t, _, r = code.rpartition('-')
    return tables[t][int(r)][1]

pages = {1: [], 2: [], 3: []}

def put(page, row, code, first, width=None, fmt=None):
    if width is None: width = 1 if kind(code) in BOXES else length(code)
    if fmt is None: fmt = 11 if kind(code) in BOXES else 0
    last = first + width - 1
    assert 1 <= first and last <= 102, (page, row, code, first, last)
    pages[page].append((row, first, last, fmt, code))

def cont(page, row, first, last):
    pages[page].append((row, first, last, 2, None))

def text(page, code, rows):
    """A long text over rows [(row, first, last), ...]: the first row and continuations."""
    (r0, f0, l0) = rows[0]
    put(page, r0, code, f0, l0 - f0 + 1)
    for (r, f, l) in rows[1:]: cont(page, r, f, l)
    room = sum(l - f + 1 for (_, f, l) in rows)
    assert room >= length(code), (code, room, length(code))

def boxes(page, row, table, first, cols):
    for i, c in enumerate(cols): put(page, row, f"{table}-{first + i}", c)

def ratings(page, table, first, count, row0):
    """Good/Avg/Fair/Poor boxes, one rating a row, at the right of the page."""
    for i in range(count):
        boxes(page, row0 + i, table, first + 4 * i, [84, 88, 92, 96])

P = 1
# ---- A-1: rows 1-10
put(P, 1, "A-1-1", 46); put(P, 1, "A-1-2", 65); put(P, 1, "A-1-3", 85, 9)
put(P, 3, "A-1-4", 7); put(P, 3, "A-1-5", 70); put(P, 3, "A-1-6", 92)
put(P, 4, "A-1-8", 18); put(P, 4, "A-1-7", 58); put(P, 4, "A-1-9", 76)
put(P, 5, "A-1-10", 6); put(P, 5, "A-1-11", 48); put(P, 5, "A-1-12", 72); put(P, 5, "A-1-13", 86)
put(P, 6, "A-1-14", 16, 15, 16); put(P, 6, "A-1-15", 42, 20, 16); put(P, 6, "A-1-16", 72); put(P, 6, "A-1-17", 85)
put(P, 7, "A-1-18", 21, 12, 16); put(P, 7, "A-1-19", 54)
put(P, 8, "A-1-20", 15); put(P, 8, "A-1-21", 62)
put(P, 9, "A-1-22", 10); put(P, 9, "A-1-23", 38); put(P, 9, "A-1-24", 74)
boxes(P, 10, "A-1", 25, [5, 30, 60])
# ---- B-1 (records 1-48): rows 12-22, the left and the right of the neighbourhood
for i, row in enumerate(range(12, 18)):
    n = 4 if i == 2 else 3
    start = [1, 4, 7, 11, 14, 17][i]
    boxes(P, row, "B-1", start, [14, 24, 34, 44][:n])
for row, (a, b) in zip(range(12, 16), [(20, 21), (22, 23), (24, 25), (26, 27)]):
    put(P, row, f"B-1-{a}", 66); put(P, row, f"B-1-{b}", 86)
put(P, 15, "B-1-28", 78)
boxes(P, 16, "B-1", 29, [62, 74, 86])
put(P, 17, "B-1-32", 62); put(P, 17, "B-1-33", 80)
boxes(P, 18, "B-1", 34, [20, 30]); put(P, 18, "B-1-36", 44)
for row, first in zip(range(19, 23), [37, 40, 43, 46]):
    put(P, row, f"B-1-{first}", 30); put(P, row, f"B-1-{first + 1}", 42); put(P, row, f"B-1-{first + 2}", 64)
# ---- B-2: ratings at the right, rows 18-26; distances with their ratings at the left
ratings(P, "B-2", 1, 9, 18)
for row, col, first in [(23, 24, 37), (23, 56, 42), (24, 24, 47), (24, 56, 52), (25, 24, 57)]:
    put(P, row, f"B-2-{first}", col)
    boxes(P, row, "B-2", first + 1, [col + 8, col + 11, col + 14, col + 17])
# ---- B-3: rows 27-30
text(P, "B-3-1", [(27, 60, 102), (28, 1, 92)])
text(P, "B-3-2", [(29, 11, 102), (30, 1, 92)])
# ---- C-1 and C-2: rows 32-41
put(P, 32, "C-1-1", 13); put(P, 32, "C-1-2", 33); put(P, 32, "C-1-3", 50); put(P, 32, "C-1-4", 66)
put(P, 32, "C-1-22", 80); put(P, 32, "C-1-23", 90)
put(P, 33, "C-1-5", 24); put(P, 33, "C-1-6", 76); put(P, 33, "C-1-7", 86)
put(P, 34, "C-1-8", 22); put(P, 34, "C-1-9", 36); put(P, 34, "C-1-10", 45)
for box, col in [(11, 11), (13, 33), (15, 55), (17, 77)]:
    put(P, 35, f"C-1-{box}", col); put(P, 35, f"C-1-{box + 1}", col + 3)
put(P, 36, "C-1-24", 10)
boxes(P, 36, "C-1", 25, [40, 50, 60, 70, 80, 90])
put(P, 37, "C-2-1", 26); put(P, 37, "C-2-2", 58)
put(P, 38, "C-2-3", 14); put(P, 38, "C-2-4", 68)
put(P, 39, "C-2-5", 28); put(P, 39, "C-2-6", 88); put(P, 39, "C-2-7", 96)
for r in (19, 20, 21): put(P, 40, f"C-1-{r}", 10, 16, 56)
text(P, "C-2-8", [(40, 40, 102), (41, 1, 92)])
# ---- D-1 and D-2: rows 43-57
put(P, 43, "D-1-1", 10); put(P, 43, "D-1-2", 34); put(P, 43, "D-1-3", 52); put(P, 43, "D-1-4", 78); put(P, 43, "D-1-5", 88)
put(P, 44, "D-1-6", 10); put(P, 44, "D-1-7", 24); put(P, 44, "D-1-8", 40); put(P, 44, "D-1-9", 60); put(P, 44, "D-1-10", 80)
put(P, 45, "D-1-11", 10); put(P, 45, "D-1-12", 34); put(P, 45, "D-1-13", 60); put(P, 45, "D-1-14", 76); put(P, 45, "D-1-15", 82)
put(P, 46, "D-1-16", 20); put(P, 46, "D-1-17", 50)
ratings(P, "D-1", 18, 9, 47)
for row, places in [(47, [(1, 14), (2, 32), (3, 50)]), (48, [(4, 22), (5, 40), (6, 58)]),
                    (49, [(7, 14), (8, 32), (9, 48), (10, 64)]), (50, [(11, 14), (12, 44)]),
                    (51, [(13, 16), (14, 48)]), (52, [(15, 20), (16, 70)]), (53, [(17, 24), (18, 44)]),
                    (54, [(19, 14), (20, 48), (21, 64)]), (55, [(22, 8), (23, 60)]),
                    (56, [(24, 36)]), (57, [(25, 56)])]:
    for rec, col in places: put(P, row, f"D-2-{rec}", col)
# ---- E-1 (records 1-53): rows 58-64, the room grid with code 18
boxes(P, 58, "E-1", 1, [10, 22, 36]); put(P, 58, "E-1-4", 56); put(P, 58, "E-1-5", 72); put(P, 58, "E-1-6", 86)
put(P, 59, "E-1-7", 10); put(P, 59, "E-1-8", 30); put(P, 59, "E-1-9", 40); put(P, 59, "E-1-10", 62); put(P, 59, "E-1-11", 72)
put(P, 60, "E-1-12", 24)
for row, first in [(61, 13), (62, 23), (63, 33), (64, 44)]:
    for i, col in enumerate([11, 15, 19, 23, 27]): put(P, row, f"E-1-{first + i}", col, 4, 18)
    put(P, row, f"E-1-{first + 5}", 31)
    for i, col in enumerate([35, 39, 43]): put(P, row, f"E-1-{first + 6 + i}", col, 4, 18)
    put(P, row, f"E-1-{first + 9}", 47)
put(P, 64, "E-1-43", 1)
# ---- E-2: rows 65-72 at the left
boxes(P, 65, "E-2", 1, [10, 18, 26]); put(P, 65, "E-2-4", 32); put(P, 65, "E-2-5", 46)
boxes(P, 66, "E-2", 6, [10, 18, 26]); put(P, 66, "E-2-9", 32)
boxes(P, 67, "E-2", 10, [14, 22, 30, 38]); boxes(P, 67, "E-2", 14, [50, 58]); put(P, 67, "E-2-16", 64)
boxes(P, 68, "E-2", 17, [14, 22]); put(P, 68, "E-2-19", 28); put(P, 68, "E-2-20", 46)
boxes(P, 69, "E-2", 21, [12, 20, 28, 40, 50, 60, 70])
boxes(P, 70, "E-2", 28, [10, 20, 30, 40, 50, 60])
put(P, 71, "E-2-34", 12); put(P, 71, "E-2-35", 32); put(P, 71, "E-2-36", 56)
boxes(P, 72, "E-2", 37, [16, 24]); put(P, 72, "E-2-39", 30); boxes(P, 72, "E-2", 40, [50, 60])
# ---- F-1: ratings at the right, rows 61-71; ages rows 72-73
ratings(P, "F-1", 1, 11, 61)
put(P, 72, "F-1-45", 84); put(P, 72, "F-1-46", 94); put(P, 73, "F-1-47", 84); put(P, 73, "F-1-48", 94)
# ---- F-2: rows 74-81
boxes(P, 74, "F-2", 1, [10, 30, 50, 70, 90])
boxes(P, 75, "F-2", 6, [10, 30, 50, 70])
for rec, first, last in [(10, 28, 36), (12, 38, 46), (14, 48, 56), (16, 58, 66), (18, 74, 82)]:
    put(P, 76, f"F-2-{rec}", first, last - first + 1, 57)
    put(P, 77, f"F-2-{rec + 1}", first)
put(P, 78, "F-2-20", 64); boxes(P, 78, "F-2", 21, [80, 88, 96])
boxes(P, 79, "F-2", 24, [10, 20])
text(P, "F-2-26", [(79, 40, 102), (80, 1, 92), (81, 1, 92)])

# ---- the market data grid, pages 2 and 3 -------------------------------------------
# Columns: subject 12-24; a comparable's description 14 wide and its
# adjustment 8 wide, or one text over both.
COMP = [26, 50, 74]
def grid(page, shift, t1, t2, s1, s2):
    """t1/t2: the comparables' tables; s1/s2 the subject's (I-1, I-2)."""
    def row(r): return r - shift
    def both(r, rec, base, width=22, col=0):
        for k in range(3): put(page, row(r), f"{t1}-{rec + 31 * k}", COMP[k] + col, width)
    def desc_adj(r, subj, rec, table, step):
        if subj: put(page, row(r), f"{s1 if table == t1 else s2}-{subj}", 12, 13)
        for k in range(3):
            put(page, row(r), f"{table}-{rec + step * k}", COMP[k], 14)
            put(page, row(r), f"{table}-{rec + 1 + step * k}", COMP[k] + 14, 8, 12 if rec == 45 else 0)
    put(page, row(27), f"{s1}-1", 12, 13); both(27, 20, 0)
    put(page, row(28), f"{s1}-2", 12, 13); both(28, 21, 0)
    both(29, 22, 0)
    put(page, row(30), f"{s1}-3", 12, 13); both(30, 23, 0, 12, 10)
    put(page, row(31), f"{s1}-4", 12, 13); both(31, 24, 0, 10, 12)
    put(page, row(32), f"{s1}-5", 12, 13); both(32, 25, 0)
    for i in range(7):
        desc_adj(33 + i, 6 + i, 26 + 2 * i, t1, 31)
    # rooms: total, bedrooms, baths, adjustment
    put(page, row(42), f"{s1}-13", 12, 4); put(page, row(42), f"{s1}-14", 16, 3); put(page, row(42), f"{s1}-15", 20, 5, 17)
    for k in range(3):
        b = 31 * k
        put(page, row(42), f"{t1}-{40 + b}", COMP[k], 4); put(page, row(42), f"{t1}-{41 + b}", COMP[k] + 4, 3)
        put(page, row(42), f"{t1}-{42 + b}", COMP[k] + 8, 5); put(page, row(42), f"{t1}-{43 + b}", COMP[k] + 14, 8)
    # gross living area
    put(page, row(43), f"{s1}-16", 12, 7); put(page, row(43), f"{s1}-17", 20, 5)
    for k in range(3):
        b = 31 * k
        put(page, row(43), f"{t1}-{44 + b}", COMP[k], 7); put(page, row(43), f"{t1}-{45 + b}", COMP[k] + 8, 5)
        put(page, row(43), f"{t1}-{46 + b}", COMP[k] + 14, 8, 12)
    desc_adj(44, 18, 47, t1, 31)
    desc_adj(45, 19, 49, t1, 31)
    # second grid page: one item a row, subject 1-16, comparables 17-48, 49-80, 81-112
    for i in range(16):
        desc_adj(46 + i, 1 + i, 17 + 2 * i, t2, 32)
    # totals: net adjustment with its sign boxes, percentages, indicated value
    put(page, row(62), f"{t2}-113", 12, 13, 1)
    sign = [51, 52, 53] if page == 2 else [58, 59, 60]
    for k, base in enumerate([114, 118, 122]):
        put(page, row(62), f"{t2}-{base}", COMP[k] + 12, 10)
        put(page, row(62), f"{t2}-{base}", COMP[k] + 12, 10, sign[k])
        put(page, row(63), f"{t2}-{base + 1}", [26, 49, 73][k], 11, 61)
        put(page, row(64), f"{t2}-{base + 2}", [26, 49, 73][k], 11, 62)
        put(page, row(64), f"{t2}-{base + 3}", COMP[k] + 12, 10)

P = 2
put(P, 1, "A-1-3", 85, 9)
# ---- G-1: rows 2-9
put(P, 2, "G-1-1", 14); put(P, 2, "G-1-2", 30); put(P, 2, "G-1-3", 50); put(P, 2, "G-1-4", 76)
boxes(P, 3, "G-1", 5, [14, 22, 30, 38, 46, 54, 62])
put(P, 4, "G-1-12", 22)
boxes(P, 5, "G-1", 13, [20, 30, 40]); boxes(P, 5, "G-1", 16, [64, 74, 84])
boxes(P, 6, "G-1", 19, [20, 30, 40]); put(P, 6, "G-1-22", 50)
boxes(P, 7, "G-1", 23, [20, 30, 40, 50])
put(P, 8, "G-1-27", 9)
put(P, 9, "G-1-28", 12)
# ---- H-1: rows 14-21
put(P, 14, "H-1-1", 26); put(P, 14, "H-1-2", 42); put(P, 14, "H-1-3", 62); put(P, 14, "H-1-4", 80); put(P, 14, "H-1-5", 88)
put(P, 15, "H-1-9", 19, 13, 16); put(P, 15, "H-1-10", 39, 10, 16); put(P, 15, "H-1-11", 56, 8, 16)
put(P, 16, "H-1-6", 19); put(P, 16, "H-1-7", 39); put(P, 16, "H-1-8", 56)
put(P, 17, "H-1-12", 62); put(P, 17, "H-1-14", 86)
put(P, 18, "H-1-13", 62); put(P, 18, "H-1-15", 86)
put(P, 19, "H-1-16", 70); put(P, 19, "H-1-17", 78); put(P, 19, "H-1-18", 86)
text(P, "H-1-19", [(20, 12, 102), (21, 1, 92)])
grid(2, 0, "I-1", "I-2", "I-1", "I-2")
# ---- M-1: rows 65-73
text(P, "M-1-1", [(65, 26, 102), (66, 1, 102), (67, 1, 102)])
put(P, 68, "M-1-2", 78)
put(P, 69, "M-1-3", 26); put(P, 69, "M-1-4", 40); put(P, 69, "M-1-5", 78)
boxes(P, 70, "M-1", 6, [22, 40, 60])
text(P, "M-1-9", [(71, 36, 102), (72, 1, 102), (73, 1, 102)])
# ---- O-1: rows 74-80; O-2: rows 81-82; the name line at row 83
text(P, "O-1-1", [(74, 24, 102), (75, 1, 102), (76, 1, 102)])
boxes(P, 77, "O-1", 2, [26, 34]); put(P, 77, "O-1-4", 52); put(P, 77, "O-1-5", 90)
put(P, 78, "O-1-6", 10); put(P, 78, "O-1-7", 56); put(P, 78, "O-1-8", 84); put(P, 78, "O-1-9", 96)
put(P, 80, "O-1-10", 30); put(P, 80, "O-1-11", 56); put(P, 80, "O-1-12", 72)
put(P, 81, "O-2-1", 8, 36, 63); put(P, 81, "O-2-3", 62, 34, 63)
put(P, 82, "O-2-5", 20); put(P, 82, "O-2-6", 40); put(P, 82, "O-2-7", 60); put(P, 82, "O-2-8", 75)
pages[2].append((83, 14, 81, 50, None))

P = 3
put(P, 2, "A-1-3", 85, 9)
grid(3, 19, "R-1", "R-2", "I-1", "I-2")
for code, row in [("U-1-1", 46), ("U-2-1", 55), ("U-3-1", 64), ("U-4-1", 73)]:
    text(P, code, [(row, 1, 96)] + [(row + i, 1, 96) for i in range(1, 9)])

def check(page):
    seen = {}
    owner = None
    for (row, first, last, fmt, code) in pages[page]:
        if fmt != 2: owner = code
        else: code = "cont of " + owner
        if fmt in (1, 50, 56): continue
        for c in range(first, last + 1):
            key = (row, c)
            other = seen.get(key)
            if other and other != code:
                sys.exit(f"page {page}: {code} overlaps {other} at row {row} col {c}")
            seen[key] = code

out = ["// Made by print/tools/gen_maps.py (do not edit): the print maps, one entry a line:",
       "// row, first column, last column, format code, field.", ""]
for page in (1, 2, 3):
    check(page)
    entries = pages[page]
    out.append(f"constexpr Place kPage{page}[] = {{")
    for (row, first, last, fmt, code) in entries:
        f = f'"{code}"' if code else "nullptr"
        out.append(f"    {{{row}, {first}, {last}, {fmt}, {f}}},")
    out.append("    {0, 0, 0, 3, nullptr},")
    out.append("};")
    out.append("")
    print(f"page {page}: {len(entries) + 1} entries", file=sys.stderr)
open(HERE.parent / 'maps_data.inc', 'w').write("\n".join(out))
