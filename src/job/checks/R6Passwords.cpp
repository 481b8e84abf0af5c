/*
 * Tests passwords against a revision 6 encryption dictionary by recomputing its hashes with
 * GnuTLS. Read copies the entries out and checks their lengths, which the fixed offsets in the
 * other functions rely on. A password is hashed with an entry's validation salt to test it, and
 * again with its key salt to get the key that unseals /OE or /UE. OpensWith joins both steps and
 * compares the result with the caller's file key; PermissionsSeal tries that key on /Perms.
 */
#include "R6Passwords.h"

#include "PasswordBytes.h"

#include <gnutls/crypto.h>

#include <array>
#include <cstring>
#include <new>

namespace R6Passwords {

namespace {

// The offsets below are sums of these sizes: hash at 0 to 31, validation salt at 32 to 39, key
// salt at 40 to 47.
constexpr size_t HashSize = 32;
constexpr size_t SaltSize = 8;
constexpr size_t UserEntrySize = 48; // hash, validation salt, key salt
constexpr size_t MaxPasswordBytes = 127;

// `data` through `cipher` with `key` and `iv`, whole blocks only; a failure of the library's is
// one of memory, the job's failure as any allocation's.
std::string Ciphered(gnutls_cipher_algorithm_t cipher, bool encrypt, const std::string& key,
                     const std::string& iv, const std::string& data)
{
    gnutls_datum_t keyDatum{reinterpret_cast<unsigned char*>(const_cast<char*>(key.data())),
                            unsigned(key.size())};
    gnutls_datum_t ivDatum{reinterpret_cast<unsigned char*>(const_cast<char*>(iv.data())),
                           unsigned(iv.size())};
    gnutls_cipher_hd_t handle = nullptr;
    if (gnutls_cipher_init(&handle, cipher, &keyDatum, &ivDatum) < 0)
        throw std::bad_alloc();
    std::string out(data.size(), '\0');
    const int done = encrypt
                         ? gnutls_cipher_encrypt2(handle, data.data(), data.size(), out.data(), out.size())
                         : gnutls_cipher_decrypt2(handle, data.data(), data.size(), out.data(), out.size());
    // Released before the result is tested, so the throw below does not leak it.
    gnutls_cipher_deinit(handle);
    if (done < 0)
        throw std::bad_alloc();
    return out;
}

std::string Digest(gnutls_digest_algorithm_t algorithm, const std::string& data)
{
    std::string out(gnutls_hash_get_len(algorithm), '\0');
    if (gnutls_hash_fast(algorithm, data.data(), data.size(), out.data()) < 0)
        throw std::bad_alloc();
    return out;
}

// Two whole blocks with a zero start vector and no padding; `intermediate` is a 32-byte Hash
// result, as AES-256 needs.
std::string Unsealed(const std::string& intermediate, const std::string& sealed)
{
    return Ciphered(GNUTLS_CIPHER_AES_256_CBC, false, intermediate, std::string(16, '\0'),
                    sealed.substr(0, HashSize));
}

// Read lets a longer /U through, but only these 48 bytes may enter the owner's hashes.
std::string UserEntry(const Entries& entries)
{
    return entries.user.substr(0, UserEntrySize);
}

} // namespace

std::string Hash(const std::string& password, const std::string& salt, const std::string& userEntry)
{
    // Passwords that agree in their first 127 bytes hash alike.
    std::string typed = password.substr(0, MaxPasswordBytes);
    std::string k = Digest(GNUTLS_DIG_SHA256, typed + salt + userEntry);
    std::string e;
    for (int round = 1;; ++round) {
        std::string once = typed + k + userEntry;
        std::string k1;
        // Reserved in full so that appending never reallocates and leaves an unwiped copy of the
        // password behind. The 64 repeats also make the length a multiple of 16, whatever the
        // password's.
        k1.reserve(once.size() * 64);
        for (int i = 0; i < 64; ++i)
            k1 += once;
        e = Ciphered(GNUTLS_CIPHER_AES_128_CBC, true, k.substr(0, 16), k.substr(16, 16), k1);
        // Each round's copies of the password go as they are used, at memset's speed.
        ::explicit_bzero(k1.data(), k1.size());
        ::explicit_bzero(once.data(), once.size());
        // The first 16 bytes as one number, modulo 3: as 256 is 1 modulo 3, the sum of the bytes.
        unsigned sum = 0;
        for (size_t i = 0; i < 16; ++i)
            sum += static_cast<unsigned char>(e[i]);
        static constexpr std::array Next{GNUTLS_DIG_SHA256, GNUTLS_DIG_SHA384, GNUTLS_DIG_SHA512};
        // A sum of 2000 leaves 2 and picks SHA-512. `k` is thus 32, 48 or 64 bytes long, always
        // enough for the next round's key and start vector.
        k = Digest(Next[sum % 3], e);
        // Round 64 ends the loop if the last byte is at most 32, round 65 if at most 33; by round
        // 287 any byte passes.
        if (round >= 64 && static_cast<unsigned char>(e.back()) <= unsigned(round - 32))
            break;
    }
    std::string hash = k.substr(0, HashSize);
    for (std::string* secret : {&typed, &k, &e})
        PasswordBytes::Wipe(*secret);
    return hash;
}

std::optional<Entries> Read(QPDFObjectHandle encrypt)
{
    if (!encrypt.isDictionary())
        return std::nullopt;
    // `size` is a minimum: a longer string is accepted and returned whole.
    const auto text = [&encrypt](const char* key, size_t size) -> std::optional<std::string> {
        QPDFObjectHandle value = encrypt.getKey(key);
        if (!value.isString() || value.getStringValue().size() < size)
            return std::nullopt;
        return value.getStringValue();
    };
    const auto o = text("/O", UserEntrySize);
    const auto u = text("/U", UserEntrySize);
    const auto oe = text("/OE", HashSize);
    const auto ue = text("/UE", HashSize);
    const auto perms = text("/Perms", 16);
    QPDFObjectHandle p = encrypt.getKey("/P");
    if (!o || !u || !oe || !ue || !perms || !p.isInteger())
        return std::nullopt;
    // Missing or not a boolean, it counts as true.
    QPDFObjectHandle metadata = encrypt.getKey("/EncryptMetadata");
    return Entries{*o, *u, *oe, *ue, *perms, p.getIntValue(), !metadata.isBool() || metadata.getBoolValue()};
}

// /U is part of this hash, so a changed /U makes the right owner password fail too.
bool IsOwner(const Entries& entries, const std::string& password)
{
    return Hash(password, entries.owner.substr(HashSize, SaltSize), UserEntry(entries)) ==
           entries.owner.substr(0, HashSize);
}

bool IsUser(const Entries& entries, const std::string& password)
{
    return Hash(password, entries.user.substr(HashSize, SaltSize), {}) == entries.user.substr(0, HashSize);
}

// A wrong password raises no error here, it just yields a wrong key; test it first or compare the
// result.
std::string OwnerFileKey(const Entries& entries, const std::string& password)
{
    return Unsealed(Hash(password, entries.owner.substr(HashSize + SaltSize, SaltSize), UserEntry(entries)),
                    entries.ownerKey);
}

std::string UserFileKey(const Entries& entries, const std::string& password)
{
    return Unsealed(Hash(password, entries.user.substr(HashSize + SaltSize, SaltSize), {}), entries.userKey);
}

Opening::Opens OpensWith(const Entries& entries, const std::string& password, const std::string& fileKey)
{
    using Opening::Opens;
    // An owner match settles the answer: if its key differs, the user hash is not tried.
    if (IsOwner(entries, password))
        return OwnerFileKey(entries, password) == fileKey ? Opens::AsOwner : Opens::Not;
    if (IsUser(entries, password))
        return UserFileKey(entries, password) == fileKey ? Opens::AsUser : Opens::Not;
    return Opens::Not;
}

Seal PermissionsSeal(const Entries& entries, const std::string& fileKey)
{
    // One block with a zero start vector: the block cipher alone, as /Perms is sealed.
    const std::string perms = Ciphered(GNUTLS_CIPHER_AES_256_CBC, false, fileKey, std::string(16, '\0'),
                                       entries.permissions.substr(0, 16));
    // Tested first, since under a wrong key the other bytes are noise and would pass for changed
    // rights.
    if (perms.compare(9, 3, "adb") != 0)
        return Seal::NotThisKey;
    // /P is signed, its sealed copy four bytes, lowest first: -4 becomes 0xfffffffc, compared as
    // fc ff ff ff.
    const auto p = static_cast<unsigned long>(entries.p) & 0xffffffffUL;
    for (int i = 0; i < 4; ++i) {
        if (static_cast<unsigned char>(perms[size_t(i)]) != ((p >> (8 * i)) & 0xff))
            return Seal::OtherRights;
    }
    return perms[8] == (entries.encryptMetadata ? 'T' : 'F') ? Seal::Matches : Seal::OtherRights;
}

} // namespace R6Passwords
