#!/usr/bin/env python3
"""Writes print/sheets_data.inc: the form drawn beneath print pages 1-3 on
blank paper, as marks on the page image's grid (labels, titles, rules,
boxes, check squares), made from the print maps and the field catalogue.
Every label sits in cells no map entry uses; the unit test checks it."""
import math, re
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent.parent
CAT = (HERE / 'catalogue.txt').read_text()
MAPS = (ROOT / 'print' / 'maps_data.inc').read_text()
WIDTH = 103  # columns 1..103 of the image

# ---- catalogue: labels, kinds, choice captions ---------------------------------------
labels, kinds, captions = {}, {}, {}
for line in CAT.splitlines():
    m = re.match(r'- ([A-X]-\d) \((\d+)\): (.*)', line)
    if m:
        for part in re.split(r'; (?=\d)', m.group(3)):
            pm = re.match(r'(\d+)(?:-(\d+))? (Ct|[A-Za-z])\S*(?: "(.*)")?$', part)
            if not pm: continue
            a, b = int(pm.group(1)), int(pm.group(2) or pm.group(1))
            for r in range(a, b + 1):
                code = f"{m.group(1)}-{r}"
                kinds[code] = pm.group(3)
                if pm.group(4): labels[code] = pm.group(4)
        continue
    m = re.match(r'- ([A-X]-\d-\d+): (.*)', line)
    if m:
        head = m.group(1)
        t, _, r = head.rpartition('-')
        for cm in re.finditer(r'(\d+) "([^"]*)"', m.group(2)):
            captions[f"{t}-{int(r) + int(cm.group(1)) - 1}"] = cm.group(2)

# Labels said shorter where their cells are few.
SHORT = {'Specify:': 'Use:'}

def clean(text):
    text = SHORT.get(text, text)
    text = text.replace('***', '').replace('****', '')
    text = re.sub(r'\.{3,}', '', text)
    text = re.sub(r'\s+', ' ', text).strip()
    return text

# ---- maps -------------------------------------------------------------------------------------
pages = {}
for m in re.finditer(r'constexpr Place kPage(\d)\[\] = \{(.*?)\};', MAPS, re.S):
    entries = []
    for e in re.finditer(r'\{(\d+), (\d+), (\d+), (\d+), (?:"([^"]+)"|nullptr)\}', m.group(2)):
        row, first, last, code = map(int, e.groups()[:4])
        if code == 3: continue
        entries.append((row, first, last, code, e.group(5)))
    pages[int(m.group(1))] = entries

SIGN = {51: (62, 26, 30), 52: (62, 50, 54), 53: (62, 74, 79), 58: (43, 26, 30), 59: (43, 50, 54), 60: (43, 74, 79)}

def is_box(code, fmt, first, last):
    return fmt == 11 or (code and kinds.get(code) in ('C', 'Ct', 'm', 'H', 'G') and first == last)

# Sections: (rule above row, title row, title column, title).
SECTIONS = {
    1: [(1, 1, 1, 'CONDOMINIUM UNIT APPRAISAL REPORT'), (2, 2, 1, 'SUBJECT'), (11, 11, 1, 'NEIGHBORHOOD'),
        (31, 31, 1, 'SITE'), (42, 42, 1, 'PROJECT INFORMATION'), (58, None, None, None),
        (74, None, None, None), (82, None, None, None)],
    2: [(1, 1, 1, 'PROJECT BUDGET ANALYSIS'), (10, 12, 1, 'COST APPROACH'), (22, 23, 1, 'MARKET DATA ANALYSIS'),
        (65, None, None, None), (74, None, None, None), (81, None, None, None), (83, None, None, None),
        (84, None, None, None)],
    3: [(1, 1, 1, 'MARKET DATA ANALYSIS: COMPARABLES 4 TO 6'), (3, 4, 1, 'ADDITIONAL COMPARABLES'),
        (46, None, None, None), (55, None, None, None), (64, None, None, None), (73, None, None, None),
        (82, None, None, None)],
}
# The market grid: its heading row and first row; short row labels by grid row (page 2 rows).
GRID = {2: (26, 27, 64, ['SUBJECT', 'COMPARABLE NO. 1', 'COMPARABLE NO. 2', 'COMPARABLE NO. 3']),
        3: (7, 8, 45, ['SUBJECT', 'COMPARABLE NO. 4', 'COMPARABLE NO. 5', 'COMPARABLE NO. 6'])}
GRID_ROWS = {27: 'Address', 28: 'Project', 29: 'Proximity', 30: 'Sales Price', 31: 'Price/Area',
             32: 'Data Source', 33: 'Date/Time', 34: 'Location', 35: 'Site/View', 36: 'Design',
             37: 'Quality', 38: 'Age', 39: 'Condition', 42: 'Rms/Bd/Ba', 43: 'Living Area',
             44: 'Basement', 45: 'Bsmt Rooms', 46: 'Function', 47: 'Air Cond.', 48: 'Storage',
             49: 'Parking', 50: 'Common', 51: 'Elements', 52: '& Rec.', 53: 'Assessment',
             54: 'Lease/Fee', 55: 'Energy', 56: 'Items', 57: 'Other', 58: '(fireplace', 59: 'kitchen..)',
             60: 'Concession', 61: 'Financing', 62: 'Net Adj.', 63: 'Adj. %', 64: 'Indicated'}
GRID_COLS = [(12, 24), (26, 47), (50, 71), (74, 95)]

def sheet(page):
    entries = pages[page]
    marks = []
    used = {}  # row -> set of columns a value or a label takes

    def take(row, a, b):
        used.setdefault(row, set()).update(range(a, b + 1))

    def free(row, a, b):
        return a >= 1 and b <= WIDTH and not (used.get(row, set()) & set(range(a, b + 1)))

    seen = set()
    places = []
    for (row, first, last, fmt, code) in entries:
        if fmt in SIGN:
            r, plus, minus = SIGN[fmt]
            take(r, plus, plus); take(r, minus, minus)
            marks.append(('Square', r, plus, 0, 0, None)); marks.append(('Label', r, plus + 1.3, 0, 1, '+'))
            marks.append(('Square', r, minus, 0, 0, None)); marks.append(('Label', r, minus + 1.3, 0, 1, '-'))
        if fmt == 1 or (row, first) in seen: continue
        seen.add((row, first))
        take(row, first, last)
        places.append((row, first, last, fmt, code))

    def label(row, col, width, text, kind='Label'):
        marks.append((kind, row, col, 0, width, text))
        take(row, int(math.floor(col)), int(math.ceil(col + width)) - 1)

    def label_left(row, first, text, start):
        """Right-aligned in the free cells before `first` on the row, from `start` on."""
        a = first - 1
        while a - 1 >= max(start, 1) and free(row, a - 1, a - 1): a -= 1
        while a <= first - 1 and not free(row, a, first - 1): a += 1
        if a > 1 and not free(row, a - 1, a - 1): a += 1  # a blank after what stands before
        room = first - a
        n = len(text)
        if room < 2: return None
        if room < n * 0.5: text = text[:max(2, int(room / 0.5))].rstrip(' .:') + '.'
        w = min(len(text), room)
        label(row, first - w, w, text)
        return first - w

    # Section rules and titles.
    for (rule, trow, tcol, title) in SECTIONS[page]:
        marks.append(('Rule', rule, 0.5, 0, WIDTH + 0.5, None))
        if title:
            span = 0
            while free(trow, tcol, tcol + span) and span < len(title): span += 1
            if span >= 3: label(trow, tcol, min(span, len(title)), title, 'Title')
    last_row = max(r for (r, *_rest) in places)
    marks.append(('Box', 0.5, 0.5, max(last_row, 82) + 1, WIDTH + 0.5, None))

    grid = GRID.get(page)
    in_grid = lambda row: grid and grid[1] <= row <= grid[2]
    if grid:
        head, top, bottom, names = grid
        shift = 27 - top
        for (a, b), name in zip(GRID_COLS, names):
            w = min(len(name), b - a + 1)
            label(head, a + (b - a + 1 - w) / 2, w, name, 'Title')
        marks.append(('Box', head, 0.5, bottom + 1, 96.5, None))
        for x in (11.5, 25.5, 49, 73):
            marks.append(('Line', head, x, bottom + 1, 0, None))
        for r in range(top, bottom + 1):
            marks.append(('Rule', r, 0.5, 0, 96.5, None))
            name = GRID_ROWS.get(r + shift)
            if name: label(r, 1, min(len(name), 10), name)

    if page == 1:
        label(61, 1, 9, 'Room list', 'Title')
        for r, name in zip((61, 62, 63), ('Level 1', 'Level 2', 'Level 3')):
            pass
    # Labels and boxes of the fields, row by row from the left.
    by_row = {}
    for p in places: by_row.setdefault(p[0], []).append(p)
    conts = {}
    owner = None
    for (row, first, last, fmt, code) in entries:
        if fmt != 2: owner = (row, first)
        elif owner: conts.setdefault(owner, []).append((row, first, last))
    for row in sorted(by_row):
        items = sorted((p for p in by_row[row] if p[3] != 2), key=lambda p: p[1])
        cursor = 1
        for i, (r, first, last, fmt, code) in enumerate(items):
            nxt = items[i + 1][1] if i + 1 < len(items) else WIDTH + 1
            if in_grid(row) and first >= 12:
                cursor = last + 2
                continue
            if is_box(code, fmt, first, last):
                marks.append(('Square', row, first, 0, 0, None))
                cap = captions.get(code) or (labels.get(code) if kinds.get(code) == 'H' else None)
                head = labels.get(code) if kinds.get(code) in ('C', 'Ct', 'G') else None
                if head and clean(head) != clean(cap or ''):
                    label_left(row, first - 1, clean(head), cursor)
                if cap and not cap.startswith('****'):
                    cap = clean(cap)
                    # Leave the next field room for at least half its label.
                    limit = nxt - 1
                    if i + 1 < len(items):
                        n = items[i + 1]
                        nlab = clean(labels.get(n[4], '')) if n[4] else ''
                        if nlab and not is_box(n[4], n[3], n[1], n[2]):
                            limit = min(limit, nxt - 1 - math.ceil(len(nlab) * 0.55))
                    room = 0
                    while free(row, first + 1, first + 1 + room) and first + 1 + room < limit: room += 1
                    if room >= max(1, len(cap) * 0.5) and room >= 1:
                        label(row, first + 1.3, min(len(cap), room - 0.3 if room > len(cap) else room - 0.3), cap)
                    elif cap and kinds.get(code) == 'H':
                        label_left(row, first - 1, cap, cursor)
                cursor = max(cursor, first + 2)
                for c in range(first, nxt):
                    if not free(row, c, c): cursor = max(cursor, c + 1)
                continue
            text = clean(labels.get(code, '')) if code else ''
            if fmt == 18: text = ''  # the room grid: one heading for its rows instead
            at = label_left(row, first, text, cursor) if text and fmt != 50 else None
            rows = [(row, first, last)] + conts.get((row, first), [])
            a = min(f for (_, f, _l) in rows)
            b = max(l for (_, _f, l) in rows)
            left = min(at if at is not None else a, a) - 0.5
            marks.append(('Box', row, left, rows[-1][0] + 1, b + 0.5, None))
            cursor = last + 2
    return marks, 84, WIDTH

def c_text(t):
    return '"' + t.replace('\\', '\\\\').replace('"', '\\"') + '"'

out = ["// Made by form/tools/gen_sheets.py (do not edit): the form drawn beneath",
       "// print pages 1-3 on blank paper. kind, row, col, row2, col2 (a label's width), text.", ""]
for page in (1, 2, 3):
    marks, rows, cols = sheet(page)
    out.append(f"constexpr int kSheet{page}Rows = {rows}, kSheet{page}Cols = {cols};")
    out.append(f"constexpr pc::FormMark kSheet{page}[] = {{")
    for (kind, row, col, row2, col2, text) in marks:
        t = c_text(text) if text else "nullptr"
        out.append(f"    {{K::{kind}, {float(row):.1f}f, {float(col):.1f}f, {float(row2):.1f}f, {float(col2):.1f}f, {t}}},")
    out.append("};")
    out.append("")
(ROOT / 'print' / 'sheets_data.inc').write_text("\n".join(out))
