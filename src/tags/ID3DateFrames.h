#pragma once

#include "tags/ID3Types.h"

class TID3Frames;

// Taggers write the date frames of one version into tags of the other: TYER, TDAT and TIME (and
// TORY) into 2.4 tags, TDRC (and TDOR) into 2.3 tags, where writing would drop them. Before a
// tag is written in the version, a date that only the other version's frames hold is carried
// into the version's own frames, so that the tag keeps it: into TDRC from TYER with the day
// of TDAT and the time of TIME; into TYER, TDAT and TIME from TDRC, as far as it holds them.
// Frames the tag has of the version's own stay as they are.
void CarryDatesIntoVersion(TID3Frames& frames, TID3Version version);
