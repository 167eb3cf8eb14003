#!/usr/bin/env python3
"""An independent reader of the binary model file, written from its block
table alone, to check the game's reader against.

Usage: read_bse.py FILE
Prints one line: faces F vertices V frames N scale S checksum C, where S is
the stored scale ("none" without a SCAL block) and C the 32-bit FNV-1a hash
of, in order: the vertex block, the first 16 bytes of every face record
(three corner offsets and the material), the colours, the UVs, the flags,
the frames and the animated UVs. Exits 1 with a message on stderr when the
file does not hold what its counts say or a corner lies outside the
vertices.
"""
import struct
import sys


def fail(why):
    sys.stderr.write("bad model file: %s\n" % why)
    sys.exit(1)


class File:
    def __init__(self, data):
        self.data = data
        self.at = 0

    def take(self, n, what):
        if n < 0 or self.at + n > len(self.data):
            fail(what + " runs past the end")
        block = self.data[self.at:self.at + n]
        self.at += n
        return block

    def peek_tag(self, tag):
        return self.data[self.at:self.at + 4] == tag


def fnv1a(h, data):
    for b in data:
        h ^= b
        h = (h * 16777619) & 0xFFFFFFFF
    return h


def main():
    if len(sys.argv) != 2:
        fail("usage: read_bse.py FILE")
    with open(sys.argv[1], "rb") as f:
        bse = File(f.read())
    header = bse.take(16, "header")
    faces, verts, frames = struct.unpack_from("<III", header, 4)

    h = 2166136261
    bse.take(4, "VERT tag")
    h = fnv1a(h, bse.take(verts * 12, "vertex block"))
    bse.take(4, "POLY tag")
    poly = bse.take(faces * 32, "face block")
    for f in range(faces):
        record = poly[f * 32:f * 32 + 16]
        for corner in struct.unpack_from("<3i", record):
            if corner < 0 or corner % 3 != 0 or corner >= verts * 3:
                fail("face %d names vertex offset %d of %d vertices" % (f, corner, verts))
        h = fnv1a(h, record)
    for tag, size in ((b"COLR", 9), (b"UVS0", 24), (b"FLAG", 4)):
        bse.take(4, tag.decode() + " tag")
        h = fnv1a(h, bse.take(faces * size, tag.decode() + " block"))
    if frames > 0:
        bse.take(4, "FRMS tag")
        h = fnv1a(h, bse.take(verts * frames * 12, "frame block"))
    scale = "none"
    if bse.peek_tag(b"SCAL"):
        bse.take(4, "SCAL tag")
        scale = repr(struct.unpack("<f", bse.take(4, "scale"))[0])
    else:
        bse.at += 4
    if bse.peek_tag(b"AUVS"):
        bse.take(4, "AUVS tag")
        h = fnv1a(h, bse.take(faces * frames * 24, "animated UVs"))
    print("faces %d vertices %d frames %d scale %s checksum %d" % (faces, verts, frames, scale, h))


if __name__ == "__main__":
    main()
