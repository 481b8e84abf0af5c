// The engine's copy, read back with libqpdf before any original is touched.
#pragma once

#include "ProtectionSettings.h"

#include <QString>
#include <QStringList>

namespace OutputCheck {

// The first thing found wrong with a copy, for the user to act on.
enum class Finding
{
    None,
    Unreadable,           // the copy cannot be read as a whole PDF
    NotEncrypted,         // it has no password
    WrongMethod,          // it is encrypted by another method than the one asked
    OwnerPasswordFails,   // the owner password does not open it as owner
    WrongRights,          // it grants other rights than those asked
    UserPasswordFails,    // the user password does not open it as a reader
    OpensWithoutPassword, // it opens without its user password
    FormerPasswordOpens,  // a password it was to lose still opens it
    StillEncrypted,       // unprotect: it still has a password
    InputNoLongerOpens,   // the input itself no longer opens with its password
    PageCount,            // it has another number of pages
    Page,                 // a page differs (`page` says which)
    DocumentParts,        // bookmarks, page labels, structure or the like differ
    DocumentInformation,  // title, author and the like differ
    FormFields,           // the form's values differ
    AttachedFiles,        // an attached file differs or is missing
    NewDamage,            // it reads with damage its input does not have
};

struct Verdict
{
    bool sound = false;         // the copy holds the input as asked
    bool inputRepaired = false; // the reader had to repair the input, so the engine may have guessed
    Finding finding = Finding::None;
    int page = 0; // for Finding::Page, from 1
};

// What a copy must prove beside showing what its input shows.
struct Expectation
{
    // False: the copy has no encryption at all. True: it is encrypted by `method` (AES-128 is
    // revision 4, AES-256 revision 6); the owner password opens it as owner; the user password,
    // or the empty one when none is asked, opens it as a user and not as owner; the empty password
    // does not open it when a user password is asked; its permission bits are exactly the rights'.
    bool encrypted = true;
    EncryptionMethod method = EncryptionMethod::Aes128;
    QString ownerPassword;
    QString userPassword;
    PermissionSet rights;
    // The own engine's writer always lets screen readers in, as PDF 2.0 has it; the Java engine
    // only when asked, except with AES-256, which it does not write.
    bool screenReadersAlways = false;
    // Passwords that must not open the copy as owner, nor at all where a user password is asked:
    // the input's own, when its protection is changed.
    QStringList formerPasswords;
    // What opens the input; empty when it has no password.
    QString inputPassword;
};

// What a copy protected as `settings` ask must prove; `ownEngine` when the own engine writes it.
Expectation ExpectationFor(const ProtectionSettings& settings, bool ownEngine = false);

// The permission bits a copy is to hold, as the engine that writes it writes them.
unsigned PermissionBitsFor(const Expectation& expected);

// Whether `copy` is a whole PDF that proves `expected` and shows what `input` shows: as many
// pages, each with the same boxes and rotation (inherited ones resolved), content, and
// everything its resources and annotations reach (images, fonts, forms, patterns), decoded and
// compared by structure, not by object number; the same form field values and embedded files.
Verdict Check(const QString& copy, const QString& input, const Expectation& expected);
Verdict Check(const QString& copy, const QString& input, const ProtectionSettings& settings);

// What the verdict found, in words a user can act on ("第 3 页与原文件不同"); empty when sound.
QString FindingText(const Verdict& verdict);

// Check(...).sound.
bool IsProtectedCopyOf(const QString& copy, const QString& input, const ProtectionSettings& settings);

} // namespace OutputCheck
