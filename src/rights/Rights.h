// The eight rights a reader may keep, in one table every other place reads: the engine's words,
// the command line's names and the permission bits both engines write for them. No Qt: the own
// engine reads it too. The order is fixed: it is the order of the window's boxes, of the
// `Permission` flags (flag 1 << index) and of the words on an engine's command line.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace Rights {

// Permission bits of the standard security handler (bit n of /P is 1 << (n - 1)).
inline constexpr unsigned PrintBit = 1u << 2;         // bit 3: print (at low quality without bit 12)
inline constexpr unsigned ModifyBit = 1u << 3;        // bit 4: change the document
inline constexpr unsigned ExtractBit = 1u << 4;       // bit 5: copy text and graphics
inline constexpr unsigned AnnotateBit = 1u << 5;      // bit 6: annotations and forms
inline constexpr unsigned FillInBit = 1u << 8;        // bit 9: fill in forms
inline constexpr unsigned AccessibilityBit = 1u << 9; // bit 10: screen readers
inline constexpr unsigned AssembleBit = 1u << 10;     // bit 11: insert, rotate, delete pages
inline constexpr unsigned PrintHighBit = 1u << 11;    // bit 12: print at full quality
// The bits that grant something; the others are reserved and fixed.
inline constexpr unsigned Granting = PrintBit | ModifyBit | ExtractBit | AnnotateBit | FillInBit |
                                     AccessibilityBit | AssembleBit | PrintHighBit;

struct Right
{
    const char* engineWord; // after "allow" on an engine's command line
    const char* cliName;    // in sealwright-cli's --allow
    // What the Java engine grants for it, and so the own engine too: its rights come in pairs.
    unsigned bits;
};

inline constexpr std::array<Right, 8> Table{{
    {"printing", "printing", PrintBit | PrintHighBit},
    {"degradedprinting", "degraded-printing", PrintBit},
    {"modifycontents", "modify", ModifyBit | AssembleBit},
    {"assembly", "assembly", AssembleBit},
    {"copycontents", "copy", ExtractBit | AccessibilityBit},
    {"screenreaders", "screen-readers", AccessibilityBit},
    {"modifyannotations", "annotate", AnnotateBit | FillInBit},
    {"fillin", "fill-in", FillInBit},
}};

// The permission bits granted by the rights whose indexes are set in `indexMask`.
constexpr unsigned BitsFor(unsigned indexMask)
{
    unsigned bits = 0;
    for (std::size_t i = 0; i < Table.size(); ++i) {
        if (indexMask & (1u << i))
            bits |= Table[i].bits;
    }
    return bits;
}

// Where a right stands in the table, by its engine word or its command-line name.
constexpr std::optional<std::size_t> IndexOfEngineWord(std::string_view word)
{
    for (std::size_t i = 0; i < Table.size(); ++i) {
        if (word == Table[i].engineWord)
            return i;
    }
    return std::nullopt;
}

constexpr std::optional<std::size_t> IndexOfCliName(std::string_view name)
{
    for (std::size_t i = 0; i < Table.size(); ++i) {
        if (name == Table[i].cliName)
            return i;
    }
    return std::nullopt;
}

} // namespace Rights
