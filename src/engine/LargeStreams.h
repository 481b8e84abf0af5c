// Streams too large to hold in memory, written past libqpdf's writer, which holds each stream whole
// (up to three times its size) while it writes it. The writer is given a small stand-in for each;
// the copy it writes is then joined with each large stream's stored bytes, encrypted as the writer
// would have, and its cross-reference table moved to match.
#pragma once

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjGen.hh>
#include <qpdf/QPDFWriter.hh>

#include <cstdio>
#include <functional>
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

// The copy the writer writes with its stand-ins, kept on disk beside the copy rather than in
// memory (a file with one large picture and many smaller ones would be held whole), unnamed, so
// that nothing of it outlives the engine; then read through a mapping whose pages are let go once
// copied.
class StandInCopy
{
public:
    // Made in the folder of `output`; file() is null when it cannot be.
    explicit StandInCopy(const std::string& output);
    ~StandInCopy();
    StandInCopy(const StandInCopy&) = delete;
    StandInCopy& operator=(const StandInCopy&) = delete;

    FILE* file() const { return m_file; }
    // What was written, mapped; empty, with `error` set, when it cannot be read back.
    std::string_view Map(std::string& error);
    // The mapped pages before `offset` are not needed again.
    void Release(size_t offset);

private:
    FILE* m_file = nullptr;
    void* m_map = nullptr;
    size_t m_size = 0;
    size_t m_released = 0;
};

// Writes to `output` the copy the writer wrote (`written`), each stand-in replaced by the stored
// bytes of the same stream in `source` (the input, read again), encrypted with the key the copy
// opens with under `password`; `copied` is told how much of `written` is done with. Empty, or what
// went wrong.
std::string Join(std::string_view written, QPDFWriter& writer, const std::vector<QPDFObjGen>& large,
                 QPDF& source, const std::string& password, FILE* output,
                 const std::function<void(size_t offset)>& copied = {});

} // namespace LargeStreams
