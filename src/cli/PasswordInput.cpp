#include "PasswordInput.h"

#include <QCoreApplication>
#include <QFile>

#include <csignal>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace Cli {

namespace {

// A password longer than this is no password a reader takes; the rest of such a line is not read.
constexpr qint64 MaxLine = 4096;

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
    QFile source(file);
    if (!source.open(QIODevice::ReadOnly)) {
        error =
            QCoreApplication::translate("Cli", "无法读取密码文件：%1（%2）").arg(file, source.errorString());
        return std::nullopt;
    }
    const std::optional<QString> password = ReadFirstLine(source);
    if (!password)
        error =
            QCoreApplication::translate("Cli", "无法读取密码文件：%1（%2）").arg(file, source.errorString());
    return password;
}

std::optional<QStringList> PasswordSource::ReadAll(const QString& file, QString& error)
{
    QFile source;
    if (file == QLatin1String("-") ? !OpenStandardInput(source)
                                   : (source.setFileName(file), !source.open(QIODevice::ReadOnly))) {
        error =
            QCoreApplication::translate("Cli", "无法读取密码文件：%1（%2）").arg(file, source.errorString());
        return std::nullopt;
    }
    QStringList passwords;
    while (!source.atEnd()) {
        const std::optional<QString> line = ReadFirstLine(source);
        if (!line) {
            error = QCoreApplication::translate("Cli", "无法读取密码文件：%1（%2）")
                        .arg(file, source.errorString());
            return std::nullopt;
        }
        if (!line->isEmpty())
            passwords << *line;
    }
    if (passwords.isEmpty()) {
        error = QCoreApplication::translate("Cli", "密码文件中没有密码：%1").arg(file);
        return std::nullopt;
    }
    return passwords;
}

std::optional<QString> PasswordSource::ReadStandardInput(QString& error)
{
    QFile in;
    std::optional<QString> password;
    if (OpenStandardInput(in))
        password = ReadFirstLine(in);
    if (!password)
        error = QCoreApplication::translate("Cli", "无法从标准输入读取密码");
    return password;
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
