#!/usr/bin/env python3
"""Writes the seed corpus of the fuzz targets (fuzz/corpus/<target>/) from a
demo application written by orvel_demo and the NMEA logs of tests/fixtures.

    build/tools/orvel_demo /tmp/demo && fuzz/seeds.py /tmp/demo

Seeds are kept small (a few kilobytes): libFuzzer takes its longest input
size from them. Each target's first bytes are its settings (see its source).
"""
import glob
import os
import struct
import sys
import zlib

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.dirname(here)
demo = sys.argv[1]
year = sorted(d for d in glob.glob(os.path.join(demo, "[0-9][0-9][0-9][0-9]")))[0]


def read(p):
    with open(p, "rb") as f:
        return f.read()


def write(target, name, data):
    d = os.path.join(here, "corpus", target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


T = 131
sections = read(os.path.join(year, "sections.dat"))
records = [sections[i:i + T] for i in range(0, len(sections) // T * T, T)]


def key(r):
    return r[25:25 + r[24]], r[36:36 + r[35]]


sheets = []
for i, r in enumerate(records):
    if not sheets or key(records[sheets[-1][0]]) != key(r):
        sheets.append([i, 1])
    else:
        sheets[-1][1] += 1

# GPS line: settings, chunk seed, then a piece of each recorded log.
for n, log in enumerate(sorted(glob.glob(os.path.join(root, "tests/fixtures/nmea/*.log")))):
    text = read(log)
    start = text.find(b"$GPGGA")
    piece = text[max(start, 0):max(start, 0) + 3000]
    for settings in (0x03, 0x07 | 0x30, 0x00):
        write("gps", "%s-%02x" % (os.path.basename(log)[:-4], settings), bytes([settings, n, 7]) + piece)

# Odometer frames: with and without a sheet, with noise between frames.
frames = b"".join(b"A%05d" % m for m in range(0, 3000, 37))
write("odometre", "trames", bytes([0, 1, 2]) + b"\0\0\0\0" + frames)
write("odometre", "trames-feuille", bytes([1, 3, 4]) + struct.pack("<f", 12.5) + frames)
write("odometre", "bruit", bytes([1, 5, 6]) + struct.pack("<f", 0.0) + b"A00012\xffA0001B00000C9E00042A12345Z" + frames[:300])

# Sections: a re-save, a new sheet at the end of a road, a removal, over the
# first sheets of the demo.
source = b"".join(records[:58])  # the sheets of the first road and more
first, count = sheets[1]
write("sections", "resauvegarde", bytes([0, 2]) + records[first] + records[first + 1] + source)
last = records[sheets[3][0] + sheets[3][1] - 1]
new = bytearray(last)
new[35:38] = b"\x0209"
pk_end = struct.unpack_from("<f", last, 42)[0]
struct.pack_into("<ff", new, 38, pk_end, pk_end + 0.2)
write("sections", "nouvelle", bytes([0, 0]) + bytes(new) + source)
write("sections", "effacement", bytes([1, 0]) + records[sheets[2][0]] + source)
write("sections", "demo-entier", bytes([0, 0]) + records[0] + b"".join(records[55:80]))

# Records of each kind.
write("enregistrements", "sections", bytes([0]) + b"".join(records[:4]))
trace = read(sorted(glob.glob(os.path.join(year, "levesGPS", "*.gps")))[0])
write("enregistrements", "points", bytes([1]) + trace[:17 * 12])
layers = read(os.path.join(year, "fron_ign.kvt"))
write("enregistrements", "segments", bytes([2]) + layers[:18 * 20])
labels = read(os.path.join(year, "h_voie.dat"))
write("enregistrements", "habillage", bytes([3]) + labels[:266 * 3])

# INI: the demo's settings with a key to write, one present and one new.
configur = read(os.path.join(demo, "configur.ini"))
write("ini", "configur-present", bytes([14, 6, 3]) + b"Routes du Gard" + b"divide" + b"123" + configur)
write("ini", "configur-nouveau", bytes([7, 4, 5]) + b"LARGEURS" + b"cle1" + b"a,b c" + configur)
write("ini", "vide", bytes([1, 1, 1]) + b"skv")

# Year files.
write("fichiers_annee", "sections", bytes([0]) + b"".join(records[:40]))
write("fichiers_annee", "fron_ign", bytes([1]) + layers[:18 * 60])
write("fichiers_annee", "cart_ign", bytes([2]) + read(os.path.join(year, "cart_ign.kvt"))[:18 * 60])
write("fichiers_annee", "h_commun", bytes([3]) + read(os.path.join(year, "h_commun.dat"))[:266 * 4])
write("fichiers_annee", "h_voie", bytes([4]) + labels[:266 * 4])
write("fichiers_annee", "trace", bytes([245]) + trace[:17 * 30])  # room 31
write("fichiers_annee", "trace-longue", bytes([47]) + trace[:17 * 10])  # room 6


# Recovery files of a recording: the first sheet of the demo and a piece of
# a trace, at each step, whole (the checksums right) and with them to be
# worked out again by the target; in the present layout (an instant in UTC,
# the zone 0 when none is known) and in the former one (a local time, -1).
def recovery(step, mode, new, count, points, title=b"Routes du Gard", version=2, zone=31):
    body = b"".join(records[:count]) + points
    head = bytearray(b"ORVSECOU")
    head += struct.pack("<HBBBB", version, step, mode, new, 0)
    head += struct.pack("<iiiI", zone, count, 1234, 9)
    head += b"20240603091240" if version == 1 else struct.pack("<q", 1717398760000) + bytes(6)
    head += bytes([4]) + os.path.basename(year).encode()
    head += bytes([len(title)]) + title + bytes(63 - len(title))
    head += records[0][24:38]
    head += struct.pack("<III", count, len(points) // 17, zlib.crc32(body))
    head += struct.pack("<I", zlib.crc32(bytes(head)))
    return bytes(head) + body


first_count = sheets[0][1]
write("secours", "enregistrement", bytes([0]) + recovery(1, 1, 1, first_count, trace[:17 * 20]))
write("secours", "sauvegarde", bytes([0]) + recovery(2, 2, 0, first_count, trace[:17 * 8]))
write("secours", "reecriture", bytes([0]) + recovery(3, 4, 0, 3, b"", zone=0))
write("secours", "a-recalculer", bytes([1]) + recovery(1, 3, 1, 2, b"", zone=0)[:-3] + b"\0\0\0")
write("secours", "sans-fix", bytes([0]) + recovery(1, 2, 1, 2, b"", zone=0))
write("secours", "v1-enregistrement", bytes([0]) + recovery(1, 1, 1, first_count, trace[:17 * 20], version=1, zone=-1))
write("secours", "v1-reecriture", bytes([0]) + recovery(3, 4, 0, 3, b"", version=1))

# Numbers.
for n, text in enumerate([b"12.5", b"-0.001", b"1e308", b"  42  ", b"+17", b"1.7976931348623157e308",
                          b"4.9e-324", b"9223372036854775807", b"-9223372036854775808", b"00012", b".5", b"5."]):
    write("nombres", "texte-%02d" % n, bytes([n & 1]) + text)
write("nombres", "fonte-voie", b"\0Arial,-1,1,0,0,0,16711680")
write("nombres", "fonte-commune", b"\0Times New Roman,-16,1,0,0,0,255")
# Inputs that found faults stay in the corpus as trouve-* files (not made here).
