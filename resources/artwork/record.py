"""The stepped choices as the code names them: the parameter record's
waveforms and filter types (params/parameters.h) and the Division port's
labels (lv2/ports.h). The artwork draws one knob picture or cell per step of
these lists, which the editor's strips and rows are checked against when it
is built, so a new step gets its picture from the same list."""
import os
import re

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))


def table(header, array):
    """The text between the braces of the array of that name in the header."""
    path = os.path.join(ROOT, header)
    with open(path, encoding="utf-8") as f:
        text = f.read()
    found = re.search(r"\b%s\[\]\s*=\s*\{(.*?)\};" % re.escape(array), text, re.S)
    if not found:
        raise SystemExit("%s: no %s" % (path, array))
    return found.group(1)


WAVEFORMS = re.findall(r'"([^"]*)"', table("params/parameters.h", "kWaveformNames"))
FILTER_TYPES = re.findall(r'"([^"]*)"', table("params/parameters.h", "kFilterTypeNames"))
# Each division row's label, in the order of the port's scale points.
DIVISIONS = re.findall(r'\{[0-9.]+f, \d+, \d+, "([^"]+)"\}', table("lv2/ports.h", "kDivisions"))
