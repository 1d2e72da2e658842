"""compress_pictures.py FOLDER: re-saves every PNG in FOLDER with a palette of
its own and full compression, so the gallery's pictures stay small enough to
commit (the project's own PNG writer keeps every colour of the spectrograms'
smooth shading, which a palette of 64 gives up unseen)."""
import pathlib
import sys

from PIL import Image

COLOURS = 64


def compress(path):
    with Image.open(path) as image:
        small = image.convert("RGB").quantize(COLOURS, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
    small.save(path, optimize=True)


def main():
    for path in sorted(pathlib.Path(sys.argv[1]).glob("*.png")):
        compress(path)


if __name__ == "__main__":
    main()
