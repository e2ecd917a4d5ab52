"""Prints an MP3 file's tags as mutagen reads them, as one JSON object: the ID3v2 version and
every frame under the name a fix's plan gives it ("TPE1", "COMM 2" for a second comment,
"ID3v1 Title"), with mutagen's rendering, its values (a numeric genre as its name), its
description and its exact content (encoding, language and text)."""

import json
import sys

from mutagen.id3 import ID3, ID3NoHeaderError, ParseID3v1

ID3V1_FIELDS = {"TIT2": "Title", "TPE1": "Artist", "TALB": "Album", "TDRC": "Year",
                "COMM": "Comment", "TRCK": "Track", "TCON": "Genre"}


def described(frame):
    values = frame.genres if frame.FrameID == "TCON" else getattr(frame, "text", [])
    return {"text": frame.pprint(), "values": [str(v) for v in values],
            "description": getattr(frame, "desc", ""), "exact": repr(frame)}


path = sys.argv[1]
tags = {"version": "", "frames": {}}
try:
    # As written: a 2.3 tag's TYER stays TYER.
    id3 = ID3(path, translate=False, load_v1=False)
    tags["version"] = "2.%d" % id3.version[1]
    seen = {}
    for frame in id3.values():
        seen[frame.FrameID] = seen.get(frame.FrameID, 0) + 1
        count = seen[frame.FrameID]
        tags["frames"][frame.FrameID + (" %d" % count if count > 1 else "")] = described(frame)
except ID3NoHeaderError:
    pass
with open(path, "rb") as f:
    v1 = ParseID3v1(f.read()[-128:]) or {}
for frame in v1.values():
    tags["frames"]["ID3v1 " + ID3V1_FIELDS[frame.FrameID]] = described(frame)
json.dump(tags, sys.stdout)
