#include "PasswordInput.h"

#include "BuildSettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QScopeGuard>
#include <QStringDecoder>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace Cli {

namespace {

// A password longer than this is no password a reader takes; the rest of such a line is not read.
constexpr qint64 MaxLine = 4096;
// A file of passwords to try, one a line, is no larger than this.
constexpr qint64 MaxFile = 1 << 20;

QString CannotRead(const QString& file, const QString& why)
{
    return QCoreApplication::translate("Cli", "无法读取密码文件：%1（%2）").arg(file, why);
}

bool LooksLikeUtf16(const QByteArray& bytes)
{
    return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") || bytes.contains('\0');
}

// A password file's bytes: read until its end, or for the first line only until a line end, from a
// file, a pipe or a device alike. A named pipe no program writes to is given up on after a while
// rather than waited on forever.
std::optional<QByteArray> ReadBytes(const QString& file, bool firstLineOnly, QString& error)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = CannotRead(file, QString::fromLocal8Bit(std::strerror(errno)));
        return std::nullopt;
    }
    const auto closeFd = qScopeGuard([fd] { ::close(fd); });
    struct stat st
    {
    };
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        error = CannotRead(file, QString::fromLocal8Bit(std::strerror(EISDIR)));
        return std::nullopt;
    }
    const qint64 limit = firstLineOnly ? MaxLine : MaxFile;
    QByteArray bytes;
    int secondsWithoutWriter = 0;
    char buffer[4096];
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        const int polled = ::poll(&ready, 1, 1000);
        if (polled < 0 && errno != EINTR) {
            error = CannotRead(file, QString::fromLocal8Bit(std::strerror(errno)));
            return std::nullopt;
        }
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            bytes.append(buffer, n);
            if (bytes.size() > limit) {
                error =
                    firstLineOnly
                        ? QCoreApplication::translate("Cli", "密码文件 %1 的第一行超过 %2 个字节，不是密码")
                              .arg(file)
                              .arg(MaxLine)
                        : QCoreApplication::translate("Cli", "密码文件 %1 超过 %2 个字节")
                              .arg(file)
                              .arg(MaxFile);
                return std::nullopt;
            }
            // UTF-16 has a zero byte after each line end: such a file is read whole.
            if (firstLineOnly && bytes.contains('\n') && !LooksLikeUtf16(bytes))
                return bytes;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            error = CannotRead(file, QString::fromLocal8Bit(std::strerror(errno)));
            return std::nullopt;
        }
        // The end: a file's, or a pipe's once its writer closed it. A pipe no program has opened
        // for writing reads as ended too, and says nothing when polled.
        if (n == 0 && (polled > 0 || !S_ISFIFO(st.st_mode) || !bytes.isEmpty()))
            return bytes;
        if (n == 0 && ++secondsWithoutWriter >= BuildSettings::PasswordPipeWaitSeconds) {
            error = QCoreApplication::translate("Cli",
                                                "%1 秒内没有程序向 %2 写入密码（它是没有写入者的命名管道）")
                        .arg(BuildSettings::PasswordPipeWaitSeconds)
                        .arg(file);
            return std::nullopt;
        }
    }
}

// The text of a password file: UTF-8 (a byte-order mark left out) or UTF-16 with its mark;
// nothing, with `error` saying what the file holds instead, for anything else.
std::optional<QString> PasswordText(const QByteArray& bytes, const QString& file, QString& error)
{
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(QStringDecoder::Utf16);
        const QString text = utf16.decode(bytes);
        if (!utf16.hasError())
            return text;
    }
    if (bytes.contains('\0')) {
        error = QCoreApplication::translate(
                    "Cli",
                    "密码文件 %1 含有零字节：它是没有字节顺序标记的 UTF-16 或二进制文件；请存为 UTF-8 文本")
                    .arg(file);
        return std::nullopt;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
    if (utf8.hasError()) {
        error = QCoreApplication::translate("Cli", "密码文件 %1 不是 UTF-8 文本；请存为 UTF-8").arg(file);
        return std::nullopt;
    }
    return text;
}

// The lines of a text, without their ends (LF or CR LF).
QStringList Lines(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the end of the last line
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return lines;
}

// Echo comes back when the prompt ends, and also when Ctrl+C or a SIGTERM ends the program at it.
termios SavedTerminal;
volatile sig_atomic_t EchoOff = 0;

void RestoreEchoAndDie(int sig)
{
    if (EchoOff)
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &SavedTerminal);
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

class NoEcho
{
public:
    NoEcho()
    {
        if (::tcgetattr(STDIN_FILENO, &SavedTerminal) != 0)
            return;
        ::signal(SIGINT, RestoreEchoAndDie);
        ::signal(SIGTERM, RestoreEchoAndDie);
        termios quiet = SavedTerminal;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        quiet.c_lflag |= ECHONL;
        EchoOff = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
    }
    ~NoEcho()
    {
        if (EchoOff)
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &SavedTerminal);
        EchoOff = 0;
        ::signal(SIGINT, SIG_DFL);
        ::signal(SIGTERM, SIG_DFL);
    }
    Q_DISABLE_COPY_MOVE(NoEcho)
};

// Standard input a line at a time, through the C library's one buffer: a QFile's own read-ahead
// would swallow the lines after the first.
bool OpenStandardInput(QFile& in)
{
    return in.open(stdin, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle);
}

} // namespace

std::optional<QString> ReadFirstLine(QIODevice& device)
{
    QByteArray line = device.readLine(MaxLine);
    if (line.isEmpty() && !device.atEnd())
        return std::nullopt;
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

std::optional<QString> PasswordSource::Read(const QString& file, QString& error)
{
    if (file == QLatin1String("-"))
        return ReadStandardInput(error);
    const std::optional<QByteArray> bytes = ReadBytes(file, true, error);
    const std::optional<QString> text = bytes ? PasswordText(*bytes, file, error) : std::nullopt;
    if (!text)
        return std::nullopt;
    return Lines(*text).value(0);
}

std::optional<QStringList> PasswordSource::ReadAll(const QString& file, QString& error, QList<int>* lines)
{
    QStringList passwords;
    if (file == QLatin1String("-")) {
        QFile source;
        if (!OpenStandardInput(source)) {
            error = CannotRead(file, source.errorString());
            return std::nullopt;
        }
        while (!source.atEnd()) {
            const std::optional<QString> line = ReadFirstLine(source);
            if (!line) {
                error = CannotRead(file, source.errorString());
                return std::nullopt;
            }
            passwords << *line;
        }
    } else {
        const std::optional<QByteArray> bytes = ReadBytes(file, false, error);
        const std::optional<QString> text = bytes ? PasswordText(*bytes, file, error) : std::nullopt;
        if (!text)
            return std::nullopt;
        passwords = Lines(*text);
    }
    // Blank lines are no passwords; each kept one keeps its line's number, as an editor counts.
    QStringList kept;
    for (qsizetype i = 0; i < passwords.size(); ++i) {
        if (passwords.at(i).isEmpty())
            continue;
        kept << passwords.at(i);
        if (lines)
            *lines << int(i + 1);
    }
    if (kept.isEmpty()) {
        error = QCoreApplication::translate("Cli", "密码文件中没有密码：%1").arg(file);
        return std::nullopt;
    }
    return kept;
}

std::optional<QString> PasswordSource::ReadStandardInput(QString& error)
{
    QFile in;
    if (!OpenStandardInput(in)) {
        error = CannotRead(QStringLiteral("-"), in.errorString());
        return std::nullopt;
    }
    QByteArray line = in.readLine(MaxLine + 1);
    // Input that ends before the line is no password, not an empty one.
    if (line.isEmpty()) {
        error = QCoreApplication::translate("Cli", "无法从标准输入读取密码：输入在这一行之前就结束了");
        return std::nullopt;
    }
    if (line.size() > MaxLine) {
        error = QCoreApplication::translate("Cli", "标准输入的一行超过 %1 个字节，不是密码").arg(MaxLine);
        return std::nullopt;
    }
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    const std::optional<QString> text = PasswordText(line, QStringLiteral("-"), error);
    return text ? std::optional(Lines(*text).value(0)) : std::nullopt;
}

std::optional<QString> AskOnce(const QString& prompt)
{
    // Echo goes off before the prompt shows, so that nothing typed after it is echoed or lost.
    const NoEcho quiet;
    std::fputs(prompt.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    QFile in;
    if (!OpenStandardInput(in))
        return std::nullopt;
    return ReadFirstLine(in);
}

bool CanAskAtTerminal()
{
    return ::isatty(STDIN_FILENO) == 1;
}

std::optional<QString> AskTwice(const QString& prompt, const QString& again, QString& error)
{
    const std::optional<QString> first = AskOnce(prompt);
    const std::optional<QString> second = first ? AskOnce(again) : std::nullopt;
    if (!first || !second) {
        error = QCoreApplication::translate("Cli", "没有输入密码");
        return std::nullopt;
    }
    if (*first != *second) {
        error = QCoreApplication::translate("Cli", "两次输入的密码不一致");
        return std::nullopt;
    }
    return first;
}

} // namespace Cli
