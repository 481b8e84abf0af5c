#include "CheckProtocol.h"

#include "ServeProtocol.h"

#include <charconv>
#include <map>
#include <vector>

namespace CheckProtocol {

namespace {

constexpr char LookWord[] = "look";
constexpr char CheckWord[] = "check";
constexpr char FindingsWord[] = "findings";
constexpr char VerdictWord[] = "verdict";

std::string Utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

QString Text(const std::string& utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

std::optional<long long> Number(std::string_view text)
{
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// "word name=value name=value ...", numbers only: what the checker knows of a file, never a password.
std::string Line(const char* word, const std::vector<std::pair<const char*, long long>>& values)
{
    std::string line = word;
    for (const auto& [name, value] : values)
        line.append(1, ' ').append(name).append(1, '=').append(std::to_string(value));
    return line;
}

// The values of a line that starts with `word`, each name exactly once; nothing otherwise.
std::optional<std::map<std::string, long long, std::less<>>> Values(std::string_view line,
                                                                    std::string_view word)
{
    if (line.substr(0, word.size()) != word)
        return std::nullopt;
    line.remove_prefix(word.size());
    std::map<std::string, long long, std::less<>> values;
    while (!line.empty()) {
        if (line.front() != ' ')
            return std::nullopt;
        line.remove_prefix(1);
        const size_t end = std::min(line.find(' '), line.size());
        const std::string_view item = line.substr(0, end);
        line.remove_prefix(end);
        const size_t equals = item.find('=');
        const std::optional<long long> value =
            equals == std::string_view::npos ? std::nullopt : Number(item.substr(equals + 1));
        if (!value || !values.emplace(std::string(item.substr(0, equals)), *value).second)
            return std::nullopt;
    }
    return values;
}

} // namespace

int DescriptorsFor(Task task)
{
    return task == Task::Look ? 1 : 2;
}

QString DescriptorPath(int index)
{
    return QStringLiteral("/proc/self/fd/%1").arg(3 + index);
}

std::optional<std::string> Encode(const Request& request)
{
    ServeProtocol::Fields fields;
    if (request.task == Task::Look) {
        fields.emplace_back("task", LookWord);
        for (const QString& password : request.passwords)
            fields.emplace_back("password", Utf8(password));
    } else {
        const OutputCheck::Expectation& e = request.expected;
        fields.emplace_back("task", CheckWord);
        fields.emplace_back("encrypted", e.encrypted ? "1" : "0");
        fields.emplace_back("method", e.method == EncryptionMethod::Aes256 ? "aes256" : "aes128");
        fields.emplace_back("owner", Utf8(e.ownerPassword));
        fields.emplace_back("user", Utf8(e.userPassword));
        fields.emplace_back("rights", std::to_string(e.rights.toInt()));
        fields.emplace_back("screen-readers", e.screenReadersAlways ? "1" : "0");
        for (const QString& former : e.formerPasswords)
            fields.emplace_back("former", Utf8(former));
        fields.emplace_back("input-password", Utf8(e.inputPassword));
    }
    return ServeProtocol::EncodeMessage(fields, std::uint32_t(DescriptorsFor(request.task)));
}

std::optional<Request> Decode(std::string_view payload)
{
    const std::optional<ServeProtocol::Fields> fields = ServeProtocol::DecodeFields(payload);
    if (!fields || fields->empty() || fields->front().first != "task")
        return std::nullopt;
    Request request;
    const std::string& task = fields->front().second;
    if (task == LookWord) {
        request.task = Task::Look;
        for (size_t i = 1; i < fields->size(); ++i) {
            if (fields->at(i).first != "password")
                return std::nullopt;
            request.passwords.append(Text(fields->at(i).second));
        }
        return request;
    }
    if (task != CheckWord)
        return std::nullopt;
    request.task = Task::Check;
    OutputCheck::Expectation& e = request.expected;
    std::map<std::string, int, std::less<>> seen;
    for (size_t i = 1; i < fields->size(); ++i) {
        const auto& [name, value] = fields->at(i);
        if (name == "former") {
            e.formerPasswords.append(Text(value));
            continue;
        }
        if (++seen[name] > 1)
            return std::nullopt;
        if (name == "encrypted" || name == "screen-readers") {
            if (value != "0" && value != "1")
                return std::nullopt;
            (name == "encrypted" ? e.encrypted : e.screenReadersAlways) = value == "1";
        } else if (name == "method") {
            if (value != "aes128" && value != "aes256")
                return std::nullopt;
            e.method = value == "aes256" ? EncryptionMethod::Aes256 : EncryptionMethod::Aes128;
        } else if (name == "rights") {
            const std::optional<long long> bits = Number(value);
            if (!bits || *bits < 0 || *bits > 0xffff)
                return std::nullopt;
            e.rights = PermissionSet::fromInt(int(*bits));
        } else if (name == "owner") {
            e.ownerPassword = Text(value);
        } else if (name == "user") {
            e.userPassword = Text(value);
        } else if (name == "input-password") {
            e.inputPassword = Text(value);
        } else {
            return std::nullopt;
        }
    }
    if (seen.size() != 7)
        return std::nullopt;
    return request;
}

std::string AnswerLine(const InputCheck::Findings& f)
{
    return Line(FindingsWord, {{"encrypted", f.encrypted},
                               {"unsupported", f.unsupportedSecurity},
                               {"signed", f.signedDocument},
                               {"pdfa", f.pdfA},
                               {"opened-by", f.openedBy},
                               {"as-owner", f.openedAsOwner}});
}

std::string AnswerLine(const OutputCheck::Verdict& v)
{
    return Line(
        VerdictWord,
        {{"sound", v.sound}, {"repaired", v.inputRepaired}, {"finding", int(v.finding)}, {"page", v.page}});
}

std::optional<InputCheck::Findings> FindingsOf(std::string_view line)
{
    const auto values = Values(line, FindingsWord);
    const std::vector<const char*> flags{"encrypted", "unsupported", "signed", "pdfa", "as-owner"};
    if (!values || values->size() != flags.size() + 1 || !values->contains("opened-by"))
        return std::nullopt;
    for (const char* flag : flags) {
        const auto found = values->find(flag);
        if (found == values->end() || (found->second != 0 && found->second != 1))
            return std::nullopt;
    }
    InputCheck::Findings f;
    f.encrypted = values->at("encrypted");
    f.unsupportedSecurity = values->at("unsupported");
    f.signedDocument = values->at("signed");
    f.pdfA = values->at("pdfa");
    f.openedAsOwner = values->at("as-owner");
    const long long openedBy = values->at("opened-by");
    if (openedBy < -1 || openedBy > 1 << 20)
        return std::nullopt;
    f.openedBy = int(openedBy);
    return f;
}

std::optional<OutputCheck::Verdict> VerdictOf(std::string_view line)
{
    const auto values = Values(line, VerdictWord);
    if (!values || values->size() != 4)
        return std::nullopt;
    const auto flag = [&](const char* name) -> std::optional<bool> {
        const auto found = values->find(name);
        if (found == values->end() || (found->second != 0 && found->second != 1))
            return std::nullopt;
        return found->second == 1;
    };
    const std::optional<bool> sound = flag("sound");
    const std::optional<bool> repaired = flag("repaired");
    const auto finding = values->find("finding");
    const auto page = values->find("page");
    if (!sound || !repaired || finding == values->end() || page == values->end() || finding->second < 0 ||
        finding->second > int(OutputCheck::Finding::NewDamage) || page->second < 0 || page->second > 1 << 30)
        return std::nullopt;
    // A sound verdict that names a finding is no verdict the checker gives.
    if (*sound != (finding->second == int(OutputCheck::Finding::None)))
        return std::nullopt;
    OutputCheck::Verdict v;
    v.sound = *sound;
    v.inputRepaired = *repaired;
    v.finding = OutputCheck::Finding(finding->second);
    v.page = int(page->second);
    return v;
}

} // namespace CheckProtocol
