#pragma once

#include <QString>

namespace veltaro {

// Why a request never reached an answer, and the one short Korean sentence a person reads
// for it (never an address or the network library's own words; those go to the log).
// Kept apart from platform/async/user_errors.h: NetworkError (network_error.h) needs only
// these, and an edit of the other error texts then recompiles only their users.
enum class NetworkFailure {
    unreachable, // refused, no route, name not found, connection dropped
    timedOut,
    insecure, // TLS handshake or certificate
    tooLarge,
    badAddress, // a scheme or redirect this program never follows
    other,
};
QString networkFailureText(NetworkFailure failure);

} // namespace veltaro
