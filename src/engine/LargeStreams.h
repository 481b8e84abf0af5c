// Streams too large to hold in memory, written past libqpdf's writer, which holds each stream whole
// (up to three times its size) while it writes it. The writer is given a small stand-in for each;
// the copy it writes is then joined with each large stream's stored bytes, encrypted as the writer
// would have, and its cross-reference table moved to match.
#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFWriter.hh>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace LargeStreams {

// Stored data longer than this is not handed to the writer.
inline constexpr long long Threshold = 8LL << 20;

// Gives each stream of `pdf` whose stored data is longer than Threshold a small stand-in with its
// filters kept; returns them. The data's real length decides, not its /Length: the reader reads a
// stream that says less to its endstream all the same. Writing with stand-ins needs the writer set
// up by PrepareWriter.
std::vector<QPDFObjGen> ReplaceWithStandIns(QPDF& pdf);

// What the writer must do for the copy to be joined: a plain cross-reference table, and every
// stream's data as it is stored (so that a stand-in is written as it is).
void PrepareWriter(QPDFWriter& writer);

// Writes to `output` the copy the writer wrote to memory (`written`), each stand-in replaced by
// the stored bytes of the same stream in `source` (the input, read again), encrypted with the key
// the copy opens with under `password`. Empty, or what went wrong.
std::string Join(std::string_view written, QPDFWriter& writer, const std::vector<QPDFObjGen>& large,
                 QPDF& source, const std::string& password, FILE* output);

} // namespace LargeStreams
