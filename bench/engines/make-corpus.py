"""Builds the benchmark corpus: many small text files in nested folders, one
large text file and one large incompressible file.

    make-corpus.py <folder> [small MB] [large text MB] [large noise MB]
"""
import os
import random
import sys


def source_text():
    # Real text: the system's C headers, concatenated.
    parts = []
    for root, _, files in os.walk("/usr/include"):
        for name in sorted(files):
            if name.endswith(".h"):
                with open(os.path.join(root, name), "rb") as f:
                    parts.append(f.read())
        if sum(map(len, parts)) > 64 << 20:
            break
    return b"".join(parts)


def main():
    folder = sys.argv[1]
    small_mb, text_mb, noise_mb = (int(a) for a in (sys.argv[2:5] + ["150", "100", "50"][len(sys.argv[2:5]):]))
    rng = random.Random(2026)
    text = source_text()
    os.makedirs(folder, exist_ok=True)
    written, index = 0, 0
    while written < small_mb << 20:
        size = int(rng.expovariate(1 / 10000)) + 100
        start = rng.randrange(0, len(text) - size)
        sub = os.path.join(folder, "src", "d%02d" % (index % 37), "e%d" % (index % 5))
        os.makedirs(sub, exist_ok=True)
        with open(os.path.join(sub, "f%05d.txt" % index), "wb") as f:
            f.write(text[start:start + size])
        written += size
        index += 1
    with open(os.path.join(folder, "large.txt"), "wb") as f:
        left = text_mb << 20
        while left > 0:
            start = rng.randrange(0, len(text) - (1 << 20))
            chunk = text[start:start + min(left, 1 << 20)]
            f.write(chunk)
            left -= len(chunk)
    with open(os.path.join(folder, "large.bin"), "wb") as f:
        for _ in range(noise_mb):
            f.write(os.urandom(1 << 20))
    print("%d small files, %d MB text, %d MB noise" % (index, text_mb, noise_mb))


main()
