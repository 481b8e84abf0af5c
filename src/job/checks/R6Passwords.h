// Which password opens an AES-256 (revision 6) file, and as what, worked out from the file's own
// hashes. libqpdf says only after a whole opening, which for one password works out up to five of
// these costly hashes (about a millisecond each); this takes each password's at most three, and
// proves more: the key each password unlocks must be the file's one key, sealed by its /Perms.
#pragma once

#include "Opening.h"

#include <qpdf/QPDFObjectHandle.hh>

#include <optional>
#include <string>

namespace R6Passwords {

// The encryption dictionary's entries the passwords are proved against.
struct Entries
{
    std::string owner;           // /O: hash, validation salt, key salt
    std::string user;            // /U
    std::string ownerKey;        // /OE: the file key, sealed for the owner password
    std::string userKey;         // /UE
    std::string permissions;     // /Perms: /P and /EncryptMetadata, sealed with the file key
    long long p = 0;             // /P
    bool encryptMetadata = true; // /EncryptMetadata
};

// The entries of `encrypt`; nothing when one is missing or too short for revision 6.
std::optional<Entries> Read(QPDFObjectHandle encrypt);

// Whether `password` (its bytes as the file holds them) matches the owner hash, or the user hash.
bool IsOwner(const Entries& entries, const std::string& password);
bool IsUser(const Entries& entries, const std::string& password);

// The file key `password` unlocks by the owner's sealed key, or the user's.
std::string OwnerFileKey(const Entries& entries, const std::string& password);
std::string UserFileKey(const Entries& entries, const std::string& password);

// How the file opens with `password` as a reader does it, owner first; Not as well when the
// password matches a hash but unlocks another key than `fileKey`, since the file then shows nothing.
Opening::Opens OpensWith(const Entries& entries, const std::string& password, const std::string& fileKey);

// What /Perms says opened with `fileKey`: the rights of /P and /EncryptMetadata, sealed with the
// file's key; other rights than those (readers may go by either); or, with its mark missing, that
// `fileKey` is not the key the file was sealed with.
enum class Seal
{
    Matches,
    OtherRights,
    NotThisKey,
};
Seal PermissionsSeal(const Entries& entries, const std::string& fileKey);

// The revision 6 hash of `password` with `salt` and `userEntry` (the first 48 bytes of /U for the
// owner's hashes, else empty), as the file's hashes are made.
std::string Hash(const std::string& password, const std::string& salt, const std::string& userEntry);

} // namespace R6Passwords
