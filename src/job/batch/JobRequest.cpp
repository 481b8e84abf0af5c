/*
 * Turns one set of settings and a file list into a job request, then answers per entry which
 * passwords and which copy path apply.
 */
#include "JobRequest.h"

#include "OutputNames.h"

#include <QDir>
#include <QFileInfo>

JobRequest JobRequest::From(const ProtectionSettings& settings, const FileList& fileList)
{
    JobRequest request;
    request.settings = settings;
    request.entries.reserve(fileList.size());
    for (const QString& path : fileList)
        request.entries.append({path, std::nullopt, std::nullopt});
    return request;
}

ProtectionSettings JobRequest::SettingsFor(const JobEntry& entry) const
{
    ProtectionSettings own = settings;
    // An entry's password that is set but empty still replaces the common one; only an absent one
    // falls back.
    if (entry.ownerPassword)
        own.OwnerPassword = *entry.ownerPassword;
    if (entry.userPassword)
        own.UserPassword = *entry.userPassword;
    return own;
}

QString JobRequest::CopyPathFor(const JobEntry& entry) const
{
    if (outputFolder.isEmpty())
        return OutputNames::OutputPathFor(entry.path, operation);
    // For "/out", "sub" and "/in/sub/a.pdf" this gives "/out/sub/a.pdf", without the operation's
    // suffix.
    return QDir::cleanPath(QDir(outputFolder).filePath(entry.folderInOutput) + QLatin1Char('/') +
                           (entry.copyName.isEmpty() ? QFileInfo(entry.path).fileName() : entry.copyName));
}
