// Preparing an AES-256 password as PDF 2.0 asks: SASLprep (RFC 4013), through ICU. Readers that
// follow PDF 2.0 prepare what is typed the same way, so a password typed in full-width digits
// opens the file typed in ordinary ones. No Qt: the own engine uses it too.
#pragma once

#include <string>

namespace SaslPrep {

enum class Problem
{
    None,
    Prohibited,      // a control character, a private-use character, or another that RFC 4013 forbids
    Unassigned,      // a code point Unicode has not assigned (yet)
    MixedDirections, // right-to-left and left-to-right letters mixed against RFC 3454's rule
    NotUtf8,         // the bytes are not UTF-8 text
};

struct Prepared
{
    std::string text; // UTF-8; empty when there is a problem
    Problem problem = Problem::None;
};

// `utf8` mapped (non-ASCII spaces to a space, soft hyphens and the like to nothing), normalized
// (NFKC: full-width forms become ordinary ones) and checked.
Prepared Prepare(const std::string& utf8);

// True when `utf8` holds an emoji (a picture character, or the selector that asks for one): PDF
// passwords take none, so a refusal can say so rather than name Unicode's tables.
bool HasEmoji(const std::string& utf8);

} // namespace SaslPrep
