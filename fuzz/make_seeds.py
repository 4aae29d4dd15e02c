#!/usr/bin/env python3
"""Writes the long seeds of the fuzz corpus (run from the repository root):

  python3 fuzz/make_seeds.py

turn_cycle/long_*: long games by single presses, stepped through and saved,
with failed saves among them; turn_cycle/crowded_*: crowded positions set up
in editing mode, then answered by the computer, so that its searches have
enough first dots to share them with helper threads. load_game/bench_*: the
long saved games of bench/positions/. The bytes follow the turn-cycle
target's reading of its input (fuzz/turn_cycle_fuzz.cpp).
"""
import os
import shutil

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TURNS = os.path.join(ROOT, "fuzz", "corpus", "turn_cycle")
LOADS = os.path.join(ROOT, "fuzz", "corpus", "load_game")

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
    bench = os.path.join(ROOT, "bench", "positions")
    for name in sorted(os.listdir(bench)):
        if name.endswith(".knv"):
            shutil.copyfile(os.path.join(bench, name), os.path.join(LOADS, "bench_" + name))


if __name__ == "__main__":
    main()
