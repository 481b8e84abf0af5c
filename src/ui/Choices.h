// What the windows remember between runs of the program: the rights, the backup and encryption
// choices, and the add dialog's last folder. Never a password.
#pragma once

#include <QSettings>
#include <QString>

namespace Choices {

// The user's own settings file (~/.config/Sealwright/Sealwright.conf).
QSettings Store();

inline const QString RightsKey = QStringLiteral("rights");               // PermissionSet as a number
inline const QString BackupKey = QStringLiteral("backup");               // bool
inline const QString EncryptionKey = QStringLiteral("encryption");       // "aes128" or "aes256"
inline const QString LastFolderKey = QStringLiteral("lastFolder");       // where files were last added from
inline const QString AlsoSignedKey = QStringLiteral("alsoSigned");       // bool
inline const QString KeepDatesKey = QStringLiteral("keepDates");         // bool
inline const QString LastTableKey = QStringLiteral("lastPasswordTable"); // the path only, never its content
inline const QString OutputFolderKey = QStringLiteral("outputFolder");   // empty: copies beside originals

} // namespace Choices
