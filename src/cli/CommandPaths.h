#pragma once

#include <QStringList>

class TMainWindowState;

// Reads a command's paths into the list as the desktop program reads its arguments (MP3 files,
// playlists, shortcuts; a folder is browsed and ends them), and names each path that names
// nothing that can be read in an "Error:" message. False when there was one: the command then
// exits with 1, after doing its work with the paths that could be read.
bool ReadCommandPaths(TMainWindowState& state, const QStringList& paths);
