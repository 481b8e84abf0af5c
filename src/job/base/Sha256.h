// SHA-256 of what a job reads: the originals it judges by their bytes and the streams the copy
// check compares. Through GnuTLS, which libqpdf already loads: it uses the processor's SHA
// instructions, about eight times as fast as QCryptographicHash's portable code on a large scan.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace JobDigest {

class Sha256
{
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void addData(QByteArrayView data);
    // The 32 bytes of the digest of what was added so far; more may be added after.
    QByteArray result() const;
    void reset();

private:
    void* m_state = nullptr; // a gnutls_hash_hd_t
};

} // namespace JobDigest
