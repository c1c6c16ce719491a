#!/usr/bin/env python3
"""Checks the letter palettes under colour-vision deficiencies: a level is shot headless with the
standard palette and with the colour-blind one, and each shot is shown as seen with normal vision,
protanopia, deuteranopia and tritanopia (the full-severity matrices of Machado, Oliveira and
Fernandes, 2009, applied in linear RGB), side by side in one picture per palette.
Usage: docs/colour-blind/simulate.py [BUILD_DIR]   (writes docs/colour-blind/standard.png and
colour_blind.png). Needs only Python 3 and the built game."""
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
BUILD = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build")

MATRICES = {
    "normal": [[1, 0, 0], [0, 1, 0], [0, 0, 1]],
    "protanopia": [[0.152286, 1.052583, -0.204868], [0.114503, 0.786281, 0.099216],
                   [-0.003882, -0.048116, 1.051998]],
    "deuteranopia": [[0.367322, 0.860646, -0.227968], [0.280085, 0.672501, 0.047413],
                     [-0.011820, 0.042940, 0.968881]],
    "tritanopia": [[1.255528, -0.076749, -0.178779], [-0.078411, 0.930809, 0.147602],
                   [0.004733, 0.691367, 0.303900]],
}


def read_png(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, chunks, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 6), "8-bit RGB or RGBA only"
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            chunks += body
        pos += 12 + length
    raw, stride = zlib.decompress(chunks), width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up, corner = previous[i], previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return rows


def write_png(path, rows):
    height, width = len(rows), len(rows[0])
    raw = b"".join(b"\x00" + bytes(v for pixel in row for v in pixel) for row in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                  chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def to_linear(v):
    v /= 255
    return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4


def to_srgb(v):
    v = min(max(v, 0.0), 1.0)
    return round(255 * (12.92 * v if v <= 0.0031308 else 1.055 * v ** (1 / 2.4) - 0.055))


def simulate(rows, matrix):
    cache = {}
    out = []
    for row in rows:
        line = []
        for pixel in row:
            if pixel not in cache:
                lin = [to_linear(c) for c in pixel]
                cache[pixel] = tuple(to_srgb(sum(m * c for m, c in zip(r, lin))) for r in matrix)
            line.append(cache[pixel])
        out.append(line)
    return out


def shoot(colour_blind, png):
    """A level of the first pack with all four letters, its strands at rest."""
    work = tempfile.mkdtemp()
    try:
        save = os.path.join(work, "save")
        os.makedirs(save)
        record = {"NbRuns": 1, "Animations": 2, "ColourBlind": colour_blind,
                  "game_play_data": {"Completed": [], "PackSaves": [{"Name": "1", "Completed": [i < 4 for i in range(20)]}]}}
        with open(os.path.join(work, "record.json"), "w") as f:
            json.dump(record, f)
        tool = os.path.join(BUILD, "bin", "quarn-tool")
        subprocess.run([tool, "save-write", os.path.join(work, "record.json"), os.path.join(save, "qrn.sav")], check=True,
                       capture_output=True)
        # Play, the level selection, level 10 (CATG into CTAG: every letter), a look at its strands.
        script = "wait 3\ntap 84 130\nwait 1.5\ntap 91.5 139\nwait 2\nshot %s\n" % png
        with open(os.path.join(work, "script.txt"), "w") as f:
            f.write(script)
        subprocess.run([os.path.join(BUILD, "bin", "quarn"), "--data", os.path.join(BUILD, "data"), "--save-dir", save,
                        "--lang", "en", "--script", os.path.join(work, "script.txt")], check=True, capture_output=True)
    finally:
        shutil.rmtree(work)


def main():
    for name, colour_blind in (("standard", False), ("colour_blind", True)):
        shot = os.path.join(tempfile.gettempdir(), "quarn_palette_%s.png" % name)
        shoot(colour_blind, shot)
        rows = read_png(shot)
        views = [simulate(rows, MATRICES[v]) for v in ("normal", "protanopia", "deuteranopia", "tritanopia")]
        gap = [(255, 255, 255)] * 4
        sheet = [sum((view[y] + gap for view in views), [])[:-4] for y in range(len(rows))]
        # Twice the canvas, so the rungs' patterns show.
        sheet = [[p for p in row for _ in (0, 1)] for row in sheet for _ in (0, 1)]
        write_png(os.path.join(HERE, name + ".png"), sheet)
        os.unlink(shot)
        print("wrote", os.path.join(HERE, name + ".png"))


if __name__ == "__main__":
    main()
