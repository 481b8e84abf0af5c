// The command line of sealwright-cli, read into what a job needs; no files are touched here.
#pragma once

#include "BuildSettings.h"
#include "Operation.h"
#include "PasswordGenerator.h"
#include "ProtectionSettings.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace Cli {

// What the program ends with, for scripts.
enum ExitStatus : int
{
    AllProtected = 0,
    NotAllProtected = 1,
    UsageOrNothingRan = 2, // bad usage, or nothing could run (no engine, no password)
    AnotherJob = 3,        // another job holds the lock
};

struct Arguments
{
    enum class Command
    {
        Run,   // the operation below
        Watch, // protect what appears in a folder, until stopped
        Help,
        Version,
    };
    Command command = Command::Run;
    Operation operation = Operation::Protect;
    QStringList paths;         // files and folders, as given
    QString ownerPasswordFile; // empty: not given; "-": standard input
    QString userPasswordFile;
    // Change and unprotect: the file's current passwords to try, one per line.
    QString currentPasswordFile;
    PermissionSet rights;
    EncryptionMethod encryption = EncryptionMethod::Aes128;
    bool backupOriginals = true;
    bool alsoSigned = false;
    bool keepDates = false;
    bool nullEnded = false; // --null: each field ended by a NUL, nothing replaced in it
    QString reportPath;     // empty: no report; "-": standard output
    // Empty: each copy beside its original. Else every copy goes here, mirroring the folders given,
    // and no original is touched.
    QString outputFolder;
    // watch: the settle time and rescan interval in seconds; where failures go; whether originals go.
    double settleSeconds = 3;
    bool settleChosen = false; // --settle given: it rules on shares too
    double rescanSeconds = 10;
    QString failedFolder;
    bool removeOriginals = false;
    // Each file its own passwords from a table; the columns by name or number from 1.
    QString passwordTable;
    QString keyColumn;
    QString userPasswordColumn;
    QString ownerPasswordColumn;   // empty: every file gets the owner password given
    QString currentPasswordColumn; // change, unprotect: each file's current password
    bool noUserPassword = false;   // the copies are meant to open without a password
    bool noHeader = false;         // the table's first row is a file's, not the columns' names
    bool othersUseGiven = false;   // files the table has no row for get the passwords given
    // Files without a user password get one made for them, as random characters or a template.
    bool generatePasswords = false;
    int passwordLength = BuildSettings::GeneratedPasswordLength;
    PasswordGenerator::Alphabet passwordCharacters = PasswordGenerator::Alphabet::LettersAndDigits;
    QString passwordTemplate;
    // Where the passwords the job used go: a table of them, a mail-merge file; empty: nowhere.
    QString writePasswords;
    bool includeOwnerPasswords = false;
    QString mailMerge;
    QString recipientColumn;
    bool requireStrong = false; // a weak password refuses the job, rather than being warned of
};

// Either the arguments, or why they cannot be used.
struct Parsed
{
    std::optional<Arguments> arguments;
    QString error;
};

// Reads the words after the program's name.
Parsed Parse(const QStringList& words);

// The rights a job grants for `words` ("printing", "copy", ...), coupled as the window couples them:
// with AES-256 a reader may always let screen readers in. Nothing for a word that names no right.
std::optional<PermissionSet> RightsFor(const QStringList& words);

// The usage, in the program's language.
QString HelpText();

} // namespace Cli
