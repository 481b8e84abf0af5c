#include "PasswordBytes.h"

#include "SaslPrep.h"

#include <algorithm>

namespace PasswordBytes {

void Wipe(std::string& secret)
{
    volatile char* p = secret.data();
    for (size_t i = 0; i < secret.size(); ++i)
        p[i] = 0;
    secret.clear();
}

std::optional<std::string> Latin1FromUtf8(const std::string& utf8)
{
    std::string latin1;
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            latin1 += char(c);
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size() &&
                   (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) {
            latin1 += char(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
        } else {
            return std::nullopt;
        }
    }
    return latin1;
}

std::optional<std::string> ForRevision(const std::string& utf8, int revision)
{
    if (revision < FirstUtf8Revision)
        return Latin1FromUtf8(utf8);
    SaslPrep::Prepared prepared = SaslPrep::Prepare(utf8);
    if (prepared.problem != SaslPrep::Problem::None)
        return std::nullopt;
    return std::move(prepared.text);
}

std::vector<std::string> Candidates(const std::string& utf8)
{
    std::vector<std::string> forms;
    for (const int revision : {FirstUtf8Revision - 1, FirstUtf8Revision}) {
        std::optional<std::string> form = ForRevision(utf8, revision);
        if (form && std::find(forms.begin(), forms.end(), *form) == forms.end())
            forms.push_back(std::move(*form));
    }
    // A writer that stored the bytes as typed, unprepared.
    if (std::find(forms.begin(), forms.end(), utf8) == forms.end())
        forms.push_back(utf8);
    return forms;
}

} // namespace PasswordBytes
