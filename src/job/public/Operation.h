// What a job does to each file, and the one table that says what each operation is called: its
// word for scripts, the names of the files it leaves, and its words for the user.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

enum class Operation
{
    Protect,   // a file without a password gets one
    Change,    // an encrypted file gets new passwords, rights and method, opened with its owner password
    Unprotect, // an encrypted file is copied without any password, opened with its owner password
};

namespace Operations {

inline constexpr int Count = int(Operation::Unprotect) + 1;

// The command-line verb, never translated: "protect", "change", "unprotect".
QString Verb(Operation operation);
std::optional<Operation> FromVerb(const QString& verb);

// What the copy's name gets before ".pdf": "（已加密）", "（已改密码）", "（已解除密码）".
QString CopySuffix(Operation operation);
// What an original's name gets when it is kept, and when it is the file's own fault that the
// operation failed on it.
QString BackupSuffix(Operation operation);
QString FailureSuffix(Operation operation);

// The operation as the user chooses it: "加密", "更改密码", "解除密码".
QString Name(Operation operation);
// What a done file is in the result column: "已加密", "已更改密码", "已解除密码".
QString DoneWord(Operation operation);
// What the end message says when every file was done: "加密保护完成！", "更改密码完成！", "解除密码完成！".
QString CompletionText(Operation operation);
// The same for scripts, never translated: "protected", "changed", "unprotected".
QString DoneKeyword(Operation operation);

// Every name a job of any operation may give beside `inputPath`: its copies, backups and failure
// names. Nothing else a job writes may take one of them.
QStringList NamesBeside(const QString& inputPath);

// The input must be opened with its owner password first.
bool OpensWithPassword(Operation operation);
// The copy gets the job's passwords, rights and method.
bool SetsPasswords(Operation operation);

} // namespace Operations
