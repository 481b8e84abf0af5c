// How long an outsider who holds a protected copy would need to guess a password, trying them
// offline as fast as the file's method lets: the words the window, the table dialog and the
// command line show. Judged with zxcvbn, which knows common passwords, dates, keyboard runs and
// the words given as known (the file's name, its row in a table).
#pragma once

#include "JobRequest.h"
#include "PasswordTable.h"
#include "ProtectionSettings.h"

#include <QString>
#include <QStringList>

namespace PasswordStrength {

enum class Level
{
    Weak,   // found within a year by the attacker the words assume: warned of
    Fair,   // within a century
    Strong, // beyond
};

struct Judgement
{
    double guessesLog2 = 0; // how many guesses it takes, as a power of two
    double seconds = 0;     // at the method's rate
    Level level = Level::Weak;
};

// The attacker's guesses a second against a file of `method`: measured per core, times the cores
// the words assume.
double GuessesPerSecond(EncryptionMethod method);

// The judgement of `password` for a file of `method`. AES-256 files hold the prepared password, so
// that is what is judged ("１２３４５６" is "123456" there). `known` are words an outsider knows:
// a password built from them counts as guessed at once.
Judgement Judge(const QString& password, EncryptionMethod method, const QStringList& known = {});
// The judgement of a password that takes 2^guessesLog2 guesses: a generator's random part.
Judgement FromGuesses(double guessesLog2, EncryptionMethod method);

// The level in one word: 弱, 中, 强.
QString LevelName(Level level);
// The words for it: "可在数秒内猜出", "难以猜出", ...
QString Words(const Judgement& judgement);
// What the words rest on, for a tooltip: the rate per method and the attacker assumed.
QString Basis(EncryptionMethod method);

// The words an outsider reads off a file's name: the name without ".pdf" and each run of letters
// or digits in it ("工资条_1001_张三.pdf": 工资条, 1001, 张三).
QStringList KnownFromName(const QString& path);

// A weak password of a job: an entry's own, or one given for every file without one (entry -1).
struct Weakness
{
    int entry = -1;
    bool owner = false; // the owner password, which opens the file too, with every right
    Judgement judgement;
};
// The job's weak passwords: each entry's own judged with the words of its name and its table row
// (`assignments`, in the entries' order, when a table gave them), the passwords given once. A
// password made for its entry (its assignment says so) takes the 2^madeGuessesLog2 guesses its
// random part does, whatever it happens to look like. An empty user password is not judged: the
// copy opens without one, and is said so elsewhere.
QList<Weakness> WeakIn(const JobRequest& request, const QList<TableAssignment>& assignments = {},
                       double madeGuessesLog2 = 0);

} // namespace PasswordStrength
