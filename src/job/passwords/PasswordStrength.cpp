#include "PasswordStrength.h"

#include "BuildSettings.h"
#include "PasswordRules.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>

#include <zxcvbn.h>

#include <cmath>
#include <vector>

namespace PasswordStrength {

namespace {

constexpr double SecondsPerYear = 365.0 * 24 * 3600;

} // namespace

double GuessesPerSecond(EncryptionMethod method)
{
    const double perCore = method == EncryptionMethod::Aes256 ? BuildSettings::Aes256GuessesPerSecondPerCore
                                                              : BuildSettings::Aes128GuessesPerSecondPerCore;
    return perCore * BuildSettings::AttackerCores;
}

Judgement FromGuesses(double guessesLog2, EncryptionMethod method)
{
    Judgement judgement;
    judgement.guessesLog2 = guessesLog2;
    // Past 2^1000 the seconds would overflow a double; such a password is strong by any measure.
    judgement.seconds = std::exp2(std::min(guessesLog2, 1000.0)) / GuessesPerSecond(method);
    judgement.level = judgement.seconds < BuildSettings::WeakBelowSeconds         ? Level::Weak
                      : judgement.seconds < 100 * BuildSettings::WeakBelowSeconds ? Level::Fair
                                                                                  : Level::Strong;
    return judgement;
}

Judgement Judge(const QString& password, EncryptionMethod method, const QStringList& known)
{
    QString held = password;
    if (method == EncryptionMethod::Aes256)
        held = PasswordRules::PreparedForAes256(password).value_or(password);
    std::vector<QByteArray> words;
    words.reserve(size_t(known.size()));
    for (const QString& word : known) {
        if (!word.trimmed().isEmpty())
            words.push_back(word.trimmed().toUtf8());
    }
    std::vector<const char*> dictionary;
    for (const QByteArray& word : words)
        dictionary.push_back(word.constData());
    dictionary.push_back(nullptr);
    const QByteArray utf8 = held.toUtf8();
    return FromGuesses(ZxcvbnMatch(utf8.constData(), dictionary.data(), nullptr), method);
}

QString LevelName(Level level)
{
    switch (level) {
    case Level::Weak:
        return QCoreApplication::translate("PasswordStrength", "弱");
    case Level::Fair:
        return QCoreApplication::translate("PasswordStrength", "中");
    case Level::Strong:
        return QCoreApplication::translate("PasswordStrength", "强");
    }
    return {};
}

QString Words(const Judgement& judgement)
{
    const double s = judgement.seconds;
    if (s < 60)
        return QCoreApplication::translate("PasswordStrength", "可在数秒内猜出");
    if (s < 3600)
        return QCoreApplication::translate("PasswordStrength", "可在数分钟内猜出");
    if (s < 24 * 3600)
        return QCoreApplication::translate("PasswordStrength", "可在数小时内猜出");
    if (s < SecondsPerYear)
        return QCoreApplication::translate("PasswordStrength", "可在一年内猜出");
    if (judgement.level == Level::Fair)
        return QCoreApplication::translate("PasswordStrength", "需要数年才能猜出");
    return QCoreApplication::translate("PasswordStrength", "难以猜出");
}

QString Basis(EncryptionMethod method)
{
    const QLocale locale;
    return QCoreApplication::translate(
               "PasswordStrength",
               "按拿到文件的人离线猜测估算：%1 每秒可试 %2 个密码（一台电脑的一个核心每秒 %3 个，"
               "按一万个核心计）；常见密码、日期、键盘上相邻的键和文件名中的词都算作很快能猜到。")
        .arg(method == EncryptionMethod::Aes256 ? QStringLiteral("AES-256") : QStringLiteral("AES-128"),
             locale.toString(qint64(GuessesPerSecond(method))),
             locale.toString(qint64(GuessesPerSecond(method) / BuildSettings::AttackerCores)));
}

QStringList KnownFromName(const QString& path)
{
    QString stem = QFileInfo(path).fileName();
    if (stem.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        stem.chop(4);
    QStringList words{stem};
    QString run;
    const auto kind = [](QChar c) { return c.isDigit() ? 1 : c.isLetter() ? 2 : 0; };
    for (const QChar c : stem + QLatin1Char(' ')) {
        if (!run.isEmpty() && kind(c) != kind(run.back())) {
            words << run;
            run.clear();
        }
        if (kind(c) != 0)
            run += c;
    }
    words.removeDuplicates();
    return words;
}

QList<Weakness> WeakIn(const JobRequest& request, const QList<TableAssignment>& assignments,
                       double madeGuessesLog2)
{
    QList<Weakness> weak;
    const EncryptionMethod method = request.settings.Encryption;
    bool givenOwner = false;
    bool givenUser = false;
    for (qsizetype i = 0; i < request.entries.size(); ++i) {
        const JobEntry& entry = request.entries.at(i);
        if (entry.refusal)
            continue;
        QStringList known = KnownFromName(entry.path);
        if (i < assignments.size())
            known += assignments.at(i).known;
        for (const bool owner : {false, true}) {
            const std::optional<QString>& own = owner ? entry.ownerPassword : entry.userPassword;
            // A table's rows carry the password typed for every file: that one is judged once.
            const QString& given = owner ? request.settings.OwnerPassword : request.settings.UserPassword;
            if (!own || *own == given) {
                (owner ? givenOwner : givenUser) = true;
                continue;
            }
            if (own->isEmpty())
                continue;
            // A random string can happen to look like a word or a run; its guesses are known.
            const bool made = !owner && i < assignments.size() && assignments.at(i).generated;
            const Judgement judgement =
                made ? FromGuesses(madeGuessesLog2, method) : Judge(*own, method, known);
            if (judgement.level == Level::Weak)
                weak.append({int(i), owner, judgement});
        }
    }
    for (const bool owner : {false, true}) {
        const QString& given = owner ? request.settings.OwnerPassword : request.settings.UserPassword;
        if ((owner ? givenOwner : givenUser) && !given.isEmpty()) {
            if (const Judgement judgement = Judge(given, method); judgement.level == Level::Weak)
                weak.append({-1, owner, judgement});
        }
    }
    return weak;
}

} // namespace PasswordStrength
