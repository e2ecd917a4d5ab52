#pragma once

#include "MainWindowFixture.h"

#include <functional>

// One fix of one file named a.mp3: the file, what the person changed in its row, the options,
// and what TagLib must read afterwards. FixCommandsTest.cpp runs the cases; other files add
// their own tables of them.
struct FixCase {
    const char* name;
    Mp3Fixture file;
    std::function<void(MainWindowFixture&)> prepare;
    std::function<void(const TTagLibView&, const QByteArray& bytes)> check;
    friend void PrintTo(const FixCase& c, std::ostream* os) { *os << c.name; }
};

class FixValues : public MainWindowFixture, public testing::WithParamInterface<FixCase> {};
