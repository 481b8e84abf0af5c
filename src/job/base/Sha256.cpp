#include "Sha256.h"

#include <gnutls/crypto.h>

#include <new>

namespace JobDigest {

namespace {

gnutls_hash_hd_t Handle(void* state)
{
    return static_cast<gnutls_hash_hd_t>(state);
}

void* Started()
{
    gnutls_hash_hd_t handle = nullptr;
    // Fails only without memory: the job's failure, as any allocation's.
    if (gnutls_hash_init(&handle, GNUTLS_DIG_SHA256) < 0)
        throw std::bad_alloc();
    return handle;
}

} // namespace

Sha256::Sha256() : m_state(Started()) {}

Sha256::~Sha256()
{
    gnutls_hash_deinit(Handle(m_state), nullptr);
}

void Sha256::addData(QByteArrayView data)
{
    if (!data.isEmpty())
        (void)gnutls_hash(Handle(m_state), data.data(), size_t(data.size()));
}

QByteArray Sha256::result() const
{
    QByteArray digest(32, '\0');
    // From a copy, so that this hash goes on; ending the copy gives its digest.
    gnutls_hash_hd_t copy = gnutls_hash_copy(Handle(m_state));
    if (copy == nullptr)
        throw std::bad_alloc();
    gnutls_hash_deinit(copy, digest.data());
    return digest;
}

void Sha256::reset()
{
    // Giving the digest out starts the hash over; GnuTLS before 3.8 takes no null for it.
    unsigned char discarded[32];
    gnutls_hash_output(Handle(m_state), discarded);
}

} // namespace JobDigest
