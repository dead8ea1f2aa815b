#pragma once

// The 20 rows of the scrambling table shared with the server; each row is the 94 printable
// characters 33..126 in a fixed order. Generated at build time from data/scramble-table.txt.
constexpr int kScrambleRowCount = 20;
constexpr int kScrambleRowLength = 94;
extern const char* const kScrambleRows[kScrambleRowCount];
