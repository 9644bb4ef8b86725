/*
 * Builds a password one letter at a time from a fixed alphabet, using libsodium's random source
 * once it is ready.
 */
#include "services/admin/password_generator.h"

#include <sodium.h>

#include <stdexcept>

namespace veltaro::PasswordGenerator {

QString alphabet()
{
    static const QString letters = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789");
    return letters;
}

QString generate()
{
    // sodium_init returns 1 when already initialised, so repeated calls pass and only a negative
    // result throws.
    if (sodium_init() < 0)
        throw std::runtime_error("보안 난수를 준비하지 못했습니다");
    const QString letters = alphabet();
    QString password;
    password.reserve(length);
    for (int i = 0; i < length; ++i)
        password.append(letters.at(int(randombytes_uniform(uint32_t(letters.size()))))); // no modulo bias
    return password;
}

} // namespace veltaro::PasswordGenerator
