#!/usr/bin/env python3
"""Builds form/form_data.cpp from catalogue.txt (records) and layout.txt (screen).

    python3 form/tools/gen_form.py            # rewrite form/form_data.cpp
    python3 form/tools/gen_form.py --check    # fail when the committed file is stale

catalogue.txt: one line per field table, "- A-1 (27): 1 C1/1 "Condominium"; 2 m; ...",
and one line per choice group, "- A-1-1: 1 "Condominium"; 2 "Pud Unit"".

layout.txt: one block per field table, opened by "page A-1". Directives:
    title "TEXT"              row-1 title (also shown by the menus)
    grid                      labels are help lines on row 23 (grid pages)
    like B-1                  start from another block's layout (positions, texts, frame, windows)
    retext "OLD" "NEW"        replace a fixed text taken over with `like`
    frame T L B R             frame rectangle
    hdiv R C LEN / vdiv R C LEN
    text R C "TEXT" [COLOUR]  fixed text (colour 1 unless given)
    cross R C                 a crossing of two dividers (a frame-coloured fixed text)
    window N CAP ROW COL WIDTH VISIBLE CROW CCOL CWIDTH
    N[-M] <placement>         field N (or each of N..M, see "step")
Placement words:
    L R C        label at R,C                 L same   label where the previous record's is
    L +          label 2 right of the value (a box's caption)
    V R C        value at R,C                 V +      value one blank after the label
    V +0         value right after the label  V >C     value on the label's row at column C
    nocap        a group box without its caption beside it
    step DR DC   for a range: each further record moves by DR rows and DC columns
A record with a label and no L takes it 2 right of its value (boxes); a group box
without a label gets its caption there as a fixed text. No V means "V +".
"""
import pathlib
import re
import sys

HERE = pathlib.Path(__file__).resolve().parent
OUT = HERE.parent / "form_data.cpp"

KINDS = {"T": 0, "H": 1, "C": 2, "Ct": 3, "m": 4, "N": 5, "V": 6, "D": 7, "G": 8,
         "A": 9, "K": 10, "X": 11, "R": 13}
BOX_KINDS = {1, 2, 3, 4, 8}

PAGES = ["A-1", "B-1", "B-2", "B-3", "C-1", "C-2", "D-1", "D-2", "E-1", "E-2", "F-1", "F-2",
         "G-1", "H-1", "I-1", "I-2", "J-1", "J-2", "K-1", "K-2", "L-1", "L-2", "M-1", "O-1",
         "O-2", "N-1", "P-1", "Q-1", "R-1", "R-2", "S-1", "S-2", "T-1", "T-2", "U-1", "U-2",
         "U-3", "U-4", "V-1", "V-2", "V-3", "W-1", "X-1"]
SHARED = {"J": "I", "K": "I", "L": "I", "S": "R", "T": "R"}
FORM_NAME = "Condominium Appraisal Report-FNMA 1073"
CROSSING = "\xc5"  # code page 437 single-line cross


class Fail(Exception):
    pass


MISSING = []  # records still without a screen position


# ---- catalogue ---------------------------------------------------------------------
ENTRY = re.compile(r'(\d+)(?:-(\d+))?\s+(Ct|[THCmNVDGAKXR])(\d*)((?:\.\d|z\d+|/\d+|w\d+)*)'
                   r'(?:\s+"(.*)")?$')


def parse_entry(text, page):
    m = ENTRY.match(text.strip())
    if not m:
        raise Fail(f"{page}: cannot read entry {text!r}")
    first, last, letter, length, marks, label = m.groups()
    first = int(first)
    last = int(last) if last else first
    kind = KINDS[letter]
    rec = {"kind": kind, "length": int(length) if length else 1, "dec": 0, "z": 0,
           "group": 0, "label": label}
    for mk in re.findall(r"\.\d|z\d+|/\d+|w\d+", marks):
        n = int(mk[1:])
        if mk[0] == ".":
            rec["dec"] = n
        elif mk[0] == "z":
            rec["z"] = n
        else:
            rec["group"] = n
    return first, last, rec


def read_catalogue(path):
    tables, groups = {}, {}
    for line in path.read_text(encoding="utf-8").splitlines():
        m = re.match(r"- ([A-X]-\d) \((\d+)\): (.*)$", line)
        if m:
            page, count, body = m.group(1), int(m.group(2)), m.group(3)
            recs = []
            for part in body.split("; "):
                first, last, rec = parse_entry(part, page)
                if first != len(recs) + 1:
                    raise Fail(f"{page}: record {first} out of order")
                for _ in range(first, last + 1):
                    recs.append(dict(rec))
            if len(recs) != count:
                raise Fail(f"{page}: {len(recs)} records, header says {count}")
            tables[page] = recs
            continue
        m = re.match(r"- ([A-X]-\d-\d+): (.*)$", line)
        if m:
            caps = []
            for part in m.group(2).split("; "):
                cm = re.match(r'(\d+) (?:"(.*)"|\(.*\))$', part)
                if not cm or int(cm.group(1)) != len(caps) + 1:
                    raise Fail(f"{m.group(1)}: cannot read box {part!r}")
                caps.append(cm.group(2) or "")
            groups[m.group(1)] = caps
    return tables, groups


# ---- layout ------------------------------------------------------------------------
def tokens(line):
    return re.findall(r'"(?:[^"\\]|\\.)*"|\S+', line)


def unq(tok):
    if not (tok.startswith('"') and tok.endswith('"')):
        raise Fail(f"expected a quoted text, got {tok}")
    return tok[1:-1].replace('\\"', '"')


def new_block():
    return {"title": None, "grid": False, "frame": (0, 0, 0, 0), "dividers": [], "texts": [],
            "windows": {}, "place": {}}


def read_layout(path):
    blocks, cur, name = {}, None, None
    for n, raw in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        line = raw.split("#", 1)[0] if '"' not in raw else strip_comment(raw)
        t = tokens(line)
        if not t:
            continue
        try:
            if t[0] == "page":
                name = t[1]
                cur = blocks.setdefault(name, new_block())
            elif t[0] == "like":
                src = blocks[t[1]]
                cur.update({k: copy(v) for k, v in src.items() if k != "title"})
            elif t[0] == "title":
                cur["title"] = unq(t[1])
            elif t[0] == "grid":
                cur["grid"] = True
            elif t[0] == "retext":
                old, new = unq(t[1]), unq(t[2])
                hits = [x for x in cur["texts"] if x[2] == old]
                if not hits:
                    raise Fail(f"no text {old!r}")
                for x in hits:
                    x[2] = new
            elif t[0] == "frame":
                cur["frame"] = tuple(int(x) for x in t[1:5])
            elif t[0] in ("hdiv", "vdiv"):
                r, c, ln = (int(x) for x in t[1:4])
                cur["dividers"].append((r, c, 1 if t[0] == "hdiv" else 2, ln))
            elif t[0] == "text":
                colour = int(t[4]) if len(t) > 4 else 1
                cur["texts"].append([int(t[1]), int(t[2]), unq(t[3]), colour])
            elif t[0] == "cross":
                cur["texts"].append([int(t[1]), int(t[2]), CROSSING, 3])
            elif t[0] == "window":
                v = [int(x) for x in t[1:10]]
                cur["windows"][v[0]] = v[1:]
            elif re.match(r"\d+(-\d+)?$", t[0]):
                a, _, b = t[0].partition("-")
                cur["place"][(int(a), int(b) if b else int(a))] = t[1:]
            else:
                raise Fail(f"unknown directive {t[0]}")
        except Fail as e:
            raise Fail(f"layout.txt:{n}: {e}")
        except (IndexError, ValueError, KeyError) as e:
            raise Fail(f"layout.txt:{n}: bad line ({e})")
    return blocks


def strip_comment(raw):
    out, q = [], False
    for ch in raw:
        if ch == '"':
            q = not q
        if ch == "#" and not q:
            break
        out.append(ch)
    return "".join(out)


def copy(v):
    if isinstance(v, dict):
        return {k: copy(x) for k, x in v.items()}
    if isinstance(v, list):
        return [copy(x) for x in v]
    return v


def group_of(recs, i):
    """(head index, box number) of a group record, or None."""
    j = i
    while j >= 0 and recs[j]["kind"] == 4:
        j -= 1
    if j < 0 or recs[j]["kind"] not in (2, 3, 8):
        return None
    if i - j > recs[j]["group"]:
        return None
    return j, i - j + 1


def place_records(page, recs, block, groups):
    """Fills lr, lc, vr, vc of every record; adds box captions to the texts."""
    texts = block["texts"]
    placements = {}
    for (a, b), words in block["place"].items():
        for k, num in enumerate(range(a, b + 1)):
            placements[num] = (words, k)
    for i, rec in enumerate(recs):
        num = i + 1
        rec["lr"] = rec["lc"] = rec["vr"] = rec["vc"] = 0
        label = rec["label"]
        if block["grid"]:
            if label:
                rec["lr"], rec["lc"] = 23, (80 - len(label)) // 2
        if num not in placements:
            if rec["kind"] != 11:
                MISSING.append(f"{page}-{num}")
            continue
        words, k = placements[num]
        lpos = vpos = None
        nocap = False
        dr = dc = 0
        w = list(words)
        while w:
            word = w.pop(0)
            if word == "L":
                a = w.pop(0)
                if a == "same":
                    lpos = ("same",)
                elif a == "+":
                    lpos = ("after",)
                else:
                    lpos = (int(a), int(w.pop(0)))
            elif word == "V":
                a = w.pop(0)
                if a == "+":
                    vpos = ("after", 1)
                elif a == "+0":
                    vpos = ("after", 0)
                elif a.startswith(">"):
                    vpos = ("col", int(a[1:]))
                else:
                    vpos = (int(a), int(w.pop(0)))
            elif word == "nocap":
                nocap = True
            elif word == "step":
                dr, dc = int(w.pop(0)), int(w.pop(0))
            else:
                raise Fail(f"{page}-{num}: unknown placement word {word}")
        off_r, off_c = dr * k, dc * k
        if lpos and len(lpos) == 2:
            lpos = (lpos[0] + off_r, lpos[1] + off_c)
        if vpos and isinstance(vpos[0], int):
            vpos = (vpos[0] + off_r, vpos[1] + off_c)
        if block["grid"]:
            if vpos is None or not isinstance(vpos[0], int):
                raise Fail(f"{page}-{num}: grid records need V R C")
            rec["vr"], rec["vc"] = vpos
            continue
        grp = group_of(recs, i) if rec["kind"] in BOX_KINDS else None
        caption = None
        if grp:
            caps = groups.get(f"{page}-{grp[0] + 1}")
            if caps is None:
                raise Fail(f"{page}-{num}: group without captions")
            caption = caps[grp[1] - 1] if grp[1] <= len(caps) else ""
        # label position
        if lpos is None and label is not None:
            if vpos is None or not isinstance(vpos[0], int):
                raise Fail(f"{page}-{num}: label needs a position")
            lpos = ("after",)
        if lpos == ("same",):
            prev = recs[i - 1]
            if prev["label"] != label or not prev["lr"]:
                raise Fail(f"{page}-{num}: 'L same' needs the previous record's label")
            rec["lr"], rec["lc"] = prev["lr"], prev["lc"]
        elif lpos and len(lpos) == 2:
            rec["lr"], rec["lc"] = lpos
        # value position
        if vpos is None:
            vpos = ("after", 1)
        if vpos[0] == "after":
            if not rec["lr"]:
                raise Fail(f"{page}-{num}: value after a label that has no position")
            rec["vr"], rec["vc"] = rec["lr"], rec["lc"] + len(label) + vpos[1]
        elif vpos[0] == "col":
            rec["vr"], rec["vc"] = rec["lr"], vpos[1]
        else:
            rec["vr"], rec["vc"] = vpos
        if lpos == ("after",):
            if label is None:
                raise Fail(f"{page}-{num}: 'L +' on a record without a label")
            rec["lr"], rec["lc"] = rec["vr"], rec["vc"] + 2
        if label is None and rec["lr"]:
            raise Fail(f"{page}-{num}: position for a label the record does not have")
        if label is not None and not rec["lr"]:
            raise Fail(f"{page}-{num}: label without a position")
        if grp and not nocap and caption and caption != label:
            texts.append([rec["vr"], rec["vc"] + 2, caption, 1])


# ---- output ------------------------------------------------------------------------
def cstr(s):
    if s is None:
        return "nullptr"
    out = []
    for ch in s:
        if ch in '\\"':
            out.append("\\" + ch)
        elif ord(ch) >= 0x80:
            out.append('\\x%02X""' % ord(ch))  # a code page 437 byte; "" ends the escape
        else:
            out.append(ch)
    return '"' + "".join(out) + '"'


def ident(page):
    return page.replace("-", "").lower()


def emit(tables, groups, blocks):
    out = ["// Generated by form/tools/gen_form.py from catalogue.txt and layout.txt;",
           "// edit those and run the script again.",
           '#include "form/form_data.h"', "", "namespace {"]
    table_pages = list(tables)
    for page in table_pages:
        block = blocks.get(page)
        if block is None:
            raise Fail(f"layout.txt has no block for {page}")
        if block["title"] is None and not block["grid"]:
            raise Fail(f"{page}: no title")
        recs = tables[page]
        place_records(page, recs, block, groups)
        n = ident(page)
        out.append(f"// ---- {page} ----")
        out.append(f"FieldRecord fields_{n}[] = {{")
        for i, r in enumerate(recs):
            colour = 8 if r["kind"] in (6, 7) else 6
            typ = (r["z"] << 4) | r["kind"]
            fmt = (r["dec"] << 4) | colour
            out.append(f"    {{{r['lr']}, {r['lc']}, {cstr(r['label'])}, 0x{typ:02X}, {r['vr']}, "
                       f"{r['vc']}, {r['length']}, 0x{fmt:02X}, {r['group']}, nullptr}},"
                       f"  // {page}-{i + 1}")
        out.append("    {0, 0, nullptr, kEndMark, 0, 0, 0, 0, 0, nullptr},")
        out.append("};")
        texts = []
        if not block["grid"]:
            texts.append([0, 21, FORM_NAME, 1])
            texts.append([1, (80 - len(block["title"])) // 2, block["title"], 0])
        texts += block["texts"]
        out.append(f"FixedText texts_{n}[] = {{")
        for r, c, s, col in texts:
            out.append(f"    {{{r}, {c}, {cstr(s)}, {col}}},")
        out.append("    {0, 0, nullptr, kTextsEnd},")
        out.append("};")
        out.append(f"const Divider dividers_{n}[] = {{")
        for d in block["dividers"]:
            out.append("    {%d, %d, %d, %d}," % d)
        out.append("    {0, 0, 0, 0},")
        out.append("};")
        f = block["frame"]
        out.append(f"const PageFrame frame_{n} = {{{{{f[0]}, {f[1]}, {f[2]}, {f[3]}}}, dividers_{n}}};")
        wins = block["windows"]
        need = max([r["group"] for r in recs if r["kind"] == 0] + [0])
        for k in range(1, need + 1):
            if k not in wins:
                MISSING.append(f"{page} window {k}")
                wins[k] = [0] * 8
        count = max(wins) + 1 if wins else 1
        out.append(f"TextWindow windows_{n}[] = {{")
        out.append("    {0, 0, 0, 0, 0, 0, 0, 0, 0},")
        for k in range(1, count):
            if k not in wins:
                raise Fail(f"{page}: window {k} missing")
            cap, row, col, width, vis, crow, ccol, cw = wins[k]
            out.append(f"    {{{cap}, {row}, {col}, {width}, {vis}, {crow}, {ccol}, "
                       f"{cap - width}, {cw}}},")
        out.append("    {0, kWindowsEnd, 0, 0, 0, 0, 0, 0, 0},")
        out.append("};")
        out.append("")
    out.append("}  // namespace")
    out.append("")
    out.append("PageEntry form_data::pages[kPageCount + 1] = {")
    for page in PAGES:
        own = SHARED.get(page[0], page[0]) + page[1:]
        n = ident(own)
        out.append(f"    {{'{page[0]}', texts_{n}, fields_{n}, &frame_{n}, windows_{n}}},")
    out.append("    {0, nullptr, nullptr, nullptr, nullptr},")
    out.append("};")
    out.append("")
    out.append("const char* const form_data::page_titles[kPageCount] = {")
    for page in PAGES:
        own = SHARED.get(page[0], page[0]) + page[1:]
        out.append(f"    {cstr(blocks[own]['title'] or '')},  // {page}")
    out.append("};")
    out.append("")
    out.append("FieldRecord* const form_data::tables[kTableCount] = {")
    out.append("    " + ", ".join(f"fields_{ident(p)}" for p in table_pages) + ",")
    out.append("};")
    out.append("")
    out.append("const ChoiceGroup form_data::choice_groups[] = {")
    for code, caps in groups.items():
        padded = ", ".join(cstr(c) for c in caps)
        out.append(f"    {{{cstr(code)}, {len(caps)}, {{{padded}}}}},")
    out.append("};")
    out.append(f"const int form_data::choice_group_count = {len(groups)};")
    out.append("")
    x1 = tables["X-1"]
    out.append("const FieldRecord form_data::custom_builtin[] = {")
    for i, r in enumerate(x1):
        typ = (r["z"] << 4) | r["kind"]
        out.append(f"    {{{r['lr']}, {r['lc']}, nullptr, 0x{typ:02X}, {r['vr']}, {r['vc']}, "
                   f"{r['length']}, 0x{(r['dec'] << 4) | 6:02X}, {r['group']}, nullptr}},"
                   f"  // X-1-{i + 1}")
    out.append("};")
    out.append("")
    return "\n".join(out)


def main():
    try:
        tables, groups = read_catalogue(HERE / "catalogue.txt")
        if len(tables) != 33:
            raise Fail(f"{len(tables)} tables")
        blocks = read_layout(HERE / "layout.txt")
        text = emit(tables, groups, blocks)
    except Fail as e:
        print(f"gen_form: {e}", file=sys.stderr)
        return 1
    if MISSING:
        print(f"gen_form: {len(MISSING)} records without a position, first {MISSING[0]}",
              file=sys.stderr)
    if "--check" in sys.argv:
        if OUT.read_text(encoding="utf-8") != text:
            print("gen_form: form_data.cpp is stale", file=sys.stderr)
            return 1
        return 0
    OUT.write_text(text, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
