#!/usr/bin/env python3
"""Writes the long seeds of the fuzz corpus (run from the repository root):

  python3 fuzz/make_seeds.py

turn_cycle/long_*: long games by single presses, stepped through and saved,
with failed saves among them; turn_cycle/crowded_*: crowded positions set up
in editing mode, then answered by the computer, so that its searches have
enough first dots to share them with helper threads. load_game/bench_*: the
long saved games of bench/positions/. The bytes follow the turn-cycle
target's reading of its input (fuzz/turn_cycle_fuzz.cpp).

sgf_import/long_*: records well past libFuzzer's default 4,096 bytes: a
main line of 2,704 dots that fills a 52 x 52 field, the same nested as one
variation inside the other, and a record with a long comment and many
properties. protocol_session/*: lines at and over the protocol's line
limit, a long game on 40 x 40, numbers at their ranges' edges (and one
past them), an ID with a NUL byte, and suggestions of both players. The
records over the SGF reader's file limit are too large to keep here:
tools/fuzz.sh writes them into build-fuzz/ before each run.
"""
import os
import shutil

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TURNS = os.path.join(ROOT, "fuzz", "corpus", "turn_cycle")
LOADS = os.path.join(ROOT, "fuzz", "corpus", "load_game")
SGFS = os.path.join(ROOT, "fuzz", "corpus", "sgf_import")
PROTOCOL = os.path.join(ROOT, "fuzz", "corpus", "protocol_session")
LINE_LIMIT = 4096  # kMaxLineBytes, match/protocol_session.h

# Header: the size byte (below 224: 10 + b % 6; from 224 on up to 63).
def size_byte(n):
    if n <= 15:
        return n - 10
    for b in range(224, 256):
        if 10 + (b - 224) * 53 // 31 == n:
            return b
    raise ValueError(n)

VERSUS, TWO_HUMANS, EDITING = 0, 1, 2
LEFT, RIGHT = 80, 81        # a press on the crossing's centre, left or right button
UNDO, REDO = 160, 176
PROT_KOMP, NA3 = 200, 224
SAVE_TEXT, SAVE_FILE, FAILED_SAVE, FLASH = 232, 240, 242, 244


def header(size, mode):
    return bytes([size_byte(size), mode, 0])


def press(button, c, r):
    return bytes([button, c, r])


def scattered(n, count, stride):
    """count crossings of an n x n field, in an order that walks it widely."""
    cells = [(1 + k // n, 1 + k % n) for k in range(n * n)]
    out, k = [], 0
    seen = set()
    while len(out) < count:
        cell = cells[k % len(cells)]
        if cell not in seen:
            seen.add(cell)
            out.append(cell)
        k += stride
        if len(seen) == len(cells):
            break
    return out


def failed_saves():
    # step (how % 7), error ((how >> 3) % 16), skip (when & 3), times (when >> 2).
    out = b""
    for step, error, when in [(2, 0, 4), (3, 2, 4), (4, 1, 4), (5, 10, 4), (6, 2, 4), (1, 6, 20), (0, 3, 4),
                              (1, 12, 4)]:
        out += bytes([FAILED_SAVE, step | error << 3, when])
    return out


def long_two_humans(size, count, stride):
    data = header(size, TWO_HUMANS)
    for c, r in scattered(size, count, stride):
        data += press(LEFT, c, r)
    data += bytes([UNDO] * 40 + [REDO] * 25 + [SAVE_TEXT, SAVE_FILE]) + failed_saves() + bytes([SAVE_FILE, FLASH])
    return data


def crowded(size, spacing, replies, level3=False):
    data = header(size, EDITING)
    k = 0
    for c in range(1, size + 1, spacing):
        for r in range(1 + (c // spacing) % 2, size + 1, spacing):
            data += press(LEFT if k % 2 == 0 else RIGHT, c, r)
            k += 1
    data += bytes([PROT_KOMP])
    if level3:
        data += bytes([NA3])
    free = [(c, r) for c in range(2, size + 1, 2) for r in range(2, size + 1, 2)]
    for c, r in free[len(free) // 2: len(free) // 2 + replies]:
        data += press(LEFT, c, r)
    return data


def threats(size, replies):
    """Rings of four dots around a dot of the other colour, each short of one
    dot: every gap a threat crossing of one side or the other."""
    data = header(size, EDITING)
    k = 0
    for c in range(2, size, 3):
        for r in range(2, size, 3):
            inner, ring = (RIGHT, LEFT) if k % 2 == 0 else (LEFT, RIGHT)
            data += press(inner, c, r)
            for dc, dr in [(-1, 0), (0, -1), (1, 0)]:
                data += press(ring, c + dc, r + dr)
            k += 1
    data += bytes([PROT_KOMP])
    for c, r in [(1, size), (size, 1), (size, size), (1, 1)][:replies]:
        data += press(LEFT, c, r)
    return data


def sgf_point(c, r):
    """A crossing (from 1) as SGF letters: a..z, then A..Z, column first."""
    letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
    return letters[c - 1] + letters[r - 1]


def stripes(n):
    """Every crossing of an n x n field, Red on odd columns and Green on even
    ones, one dot per turn: straight lines enclose nothing, so every dot of
    the record can be played."""
    moves = []
    for pair in range(1, n, 2):
        for r in range(1, n + 1):
            moves.append("W[%s]" % sgf_point(pair, r))
            moves.append("B[%s]" % sgf_point(pair + 1, r))
    return moves


def sgf_long_main_line():
    return "(;GM[40]FF[4]CA[UTF-8]SZ[52]PW[Красные]PB[Зелёные]\n" + "".join(";" + m for m in stripes(52)) + ")\n"


def sgf_long_variations():
    moves = stripes(52)
    return "(;GM[40]FF[4]SZ[52]" + "".join("(;" + m for m in moves) + ")" * len(moves) + "(;W[aa]))\n"


def sgf_long_comment():
    comment = ("Партия «Точки»: \\] и \\\\ внутри, строка за строкой.\n" * 1500)
    letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    props = "".join("X%s%s[%s]" % (letters[i // 26], letters[i % 26], "v" * 40) for i in range(400))
    moves = "".join(";" + m + "C[%d]" % i for i, m in enumerate(stripes(20)[:300]))
    return "(;GM[40]FF[4]SZ[20]C[" + comment + "]" + props + moves + ")\n"


def scattered_plays(n, count, stride, first_id):
    lines = []
    for k, (c, r) in enumerate(scattered(n, count, stride)):
        lines.append("%d play %d %d %d" % (first_id + k, c - 1, r - 1, k % 2))
    return lines


def protocol_seeds():
    over = "2 play 4 4 0 " + "x" * (LINE_LIMIT + 1 - len("2 play 4 4 0 "))
    at_limit = "3 name" + " " * (LINE_LIMIT - len("3 name"))
    # Long enough to pass the default limit, short enough to keep the run
    # fast: each of its lines replays captures, and the fuzzer's inputs grow
    # towards the longest seed.
    game = ["1 init 40 40 7"] + scattered_plays(40, 320, 41, 2) + ["900 undo", "901 undo", "902 gen_move 0",
                                                                  "903 gen_move_with_complexity 1 0", "904 quit"]
    edges = [
        "1 init 63 63 18446744073709551615", "2 init 63 63 18446744073709551616", "3 init 64 64 1",
        "4 init 0000000063 63 1", "5 play 62 62 1", "6 play 63 0 0", "7 play 0 0 4294967296",
        "8 play 1 1 4294967297", "9 play 4294967296 0 0", "10 gen_move 4294967297", "11 gen_move_with_time 0 600000",
        "12 gen_move_with_time 0 600001", "13 gen_move_with_complexity 1 100", "14 gen_move_with_complexity 1 101",
        "a\0b play 3 3 0", "\0 name", "15\tplay\t5 5  1\r", "16 quit now", "17 quit",
    ]
    strong = ["1 init 10 10 5", "2 play 4 4 0", "3 play 3 4 1", "4 play 4 3 1", "5 play 5 4 1",
              "6 gen_move 0", "7 gen_move_with_time 1 10", "8 gen_move_with_complexity 0 0", "9 play 4 5 1",
              "10 gen_move_with_complexity 1 3", "11 undo", "12 gen_move 1"]
    return {
        "over_the_line_limit": "\n".join(["1 init 15 15 1", over, "2 play 4 4 0", "4 gen_move 1"]) + "\n",
        "at_the_line_limit": "\n".join(["1 init 15 15 1", at_limit, over, "4 name"]) + "\n",
        "long_game_40x40": "\n".join(game) + "\n",
        "numbers_at_the_edges": "\n".join(edges) + "\n",
        "both_players_think": "\n".join(strong) + "\n",
    }


def main():
    seeds = {
        "long_two_humans_63x63": long_two_humans(63, 690, 37),
        "long_two_humans_40x40": long_two_humans(40, 700, 43),
        "long_two_humans_full_15x15": long_two_humans(15, 225, 1),
        "crowded_level2_15x15": crowded(15, 2, 4),
        "crowded_level2_40x40": crowded(40, 3, 2),
        "crowded_level3_15x15": crowded(15, 2, 1, level3=True),
        "crowded_level3_12x12": crowded(12, 2, 1, level3=True),
        "threats_level2_15x15": threats(15, 4),
        "threats_level2_30x30": threats(30, 3),
    }
    for name, data in seeds.items():
        with open(os.path.join(TURNS, name), "wb") as f:
            f.write(data)
    records = {
        "long_main_line_52x52.sgf": sgf_long_main_line(),
        "long_variations_52x52.sgf": sgf_long_variations(),
        "long_comment_and_properties.sgf": sgf_long_comment(),
    }
    for name, text in records.items():
        with open(os.path.join(SGFS, name), "wb") as f:
            f.write(text.encode("utf-8"))
    for name, text in protocol_seeds().items():
        with open(os.path.join(PROTOCOL, name), "wb") as f:
            f.write(text.encode("utf-8"))
    bench = os.path.join(ROOT, "bench", "positions")
    for name in sorted(os.listdir(bench)):
        if name.endswith(".knv"):
            shutil.copyfile(os.path.join(bench, name), os.path.join(LOADS, "bench_" + name))


if __name__ == "__main__":
    main()
